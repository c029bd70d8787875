#include "app/SearchField.h"

#include "state/StudyStore.h"
#include "views/Layouts.h"
#include "views/TextStyles.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

SearchField::SearchField(StudyStore& store, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("passageSearch"));
    setFont(TextStyles::font(TextStyle::title3));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    // The row's own fill shows through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    setPlainText(store.query());
    alignToText();

    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        m_store.setQuery(toPlainText());
        alignToText();
        fitHeight();
    });
    connect(&store, &StudyStore::queryChanged, this, &SearchField::followStore);
    fitHeight();
}

void SearchField::followStore()
{
    const QString query = m_store.query();
    if (query == toPlainText())
        return;
    const QSignalBlocker quiet(this);
    setPlainText(query);
    moveCursor(QTextCursor::End);
    alignToText();
    fitHeight();
}

void SearchField::alignToText()
{
    // The plain-text layout does not mirror alignment for right-to-left text:
    // the field sets it from the query itself, so an Arabic query reads from
    // the right and a Latin one from the left in either interface language;
    // an empty field follows the interface.
    const QString text = toPlainText();
    const bool rightToLeft = text.isEmpty() ? layoutDirection() == Qt::RightToLeft : text.isRightToLeft();
    QTextOption option = document()->defaultTextOption();
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::Alignment alignment = leadingEdge(direction);
    if (option.alignment() == alignment && option.textDirection() == direction)
        return;
    option.setAlignment(alignment);
    option.setTextDirection(direction);
    document()->setDefaultTextOption(option);
}

void SearchField::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToText();
}

void SearchField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SearchField::insertFromMimeData(const QMimeData* source)
{
    // Only ever the plain text of what is pasted or dropped.
    if (source != nullptr && source->hasText())
        insertPlainText(source->text());
}

void SearchField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

int SearchField::heightFor(int lines) const
{
    const QMargins margins = contentsMargins();
    return lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2;
}

void SearchField::fitHeight()
{
    // Each paragraph wrapped at the width shown, counted until the field is as
    // tall as it grows; past that it scrolls with the cursor.
    const int width = std::max(1, viewport()->width());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(document()->defaultTextOption().textDirection());
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines < maximumLines; block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(option);
        layout.beginLayout();
        int inBlock = 0;
        for (QTextLine line = layout.createLine(); line.isValid() && lines + inBlock < maximumLines;
             line = layout.createLine()) {
            line.setLineWidth(width);
            ++inBlock;
        }
        layout.endLayout();
        lines += std::max(1, inBlock);
    }
    lines = std::clamp(lines, 1, maximumLines);
    if (lines != m_lines) {
        m_lines = lines;
        updateGeometry();
    }
    setFixedHeight(heightFor(m_lines));
}

QSize SearchField::sizeHint() const { return {240, heightFor(m_lines)}; }

QSize SearchField::minimumSizeHint() const { return {80, heightFor(1)}; }
