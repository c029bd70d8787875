#include "app/SearchField.h"

#include "state/StudyStore.h"
#include "views/TextStyles.h"

SearchField::SearchField(StudyStore& store, QWidget* parent)
    : GrowingTextEdit({.shiftReturnBreaksLine = false, .direction = Direction::wholeText}, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("passageSearch"));
    document()->setDocumentMargin(0);
    setFont(TextStyles::font(TextStyle::title3));
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    setPlainText(store.query());

    connect(this, &QPlainTextEdit::textChanged, this, [this] { m_store.setQuery(toPlainText()); });
    connect(&store, &StudyStore::queryChanged, this, &SearchField::followStore);
}

void SearchField::followStore()
{
    const QString query = m_store.query();
    if (query == toPlainText())
        return;
    const QSignalBlocker quiet(this);
    setPlainText(query);
    moveCursor(QTextCursor::End);
}
