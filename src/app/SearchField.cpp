#include "app/SearchField.h"

#include "state/StudyStore.h"
#include "views/TextStyles.h"

SearchField::SearchField(StudyStore& store, QWidget* parent)
    : GrowingTextEdit({.shiftReturnBreaksLine = false, .direction = Direction::wholeText, .bounds = searchQueryBounds},
                      parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("passageSearch"));
    document()->setDocumentMargin(0);
    setFont(TextStyles::font(TextStyle::title3));
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    setPlainText(store.query());

    connect(this, &GrowingTextEdit::boundedTextChanged, this, [this] { m_store.setQuery(toPlainText()); });
    connect(&store, &StudyStore::queryChanged, this, &SearchField::followStore);
}

void SearchField::followStore()
{
    const QString query = m_store.query();
    if (query == toPlainText())
        return;
    // Not quietly: what the last edit left out is no longer what shows. The
    // text reported back is the store's own, which changes nothing.
    setPlainText(query);
    moveCursor(QTextCursor::End);
}
