#include "views/GrowingTextEdit.h"

#include "views/Layouts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

GrowingTextEdit::GrowingTextEdit(Options options, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_options(options)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_options.direction == Direction::eachParagraph) {
        QTextOption option = document()->defaultTextOption();
        option.setTextDirection(Qt::LayoutDirectionAuto);
        document()->setDefaultTextOption(option);
    }
    // The document's own signal, which a caller that replaces the text with
    // the widget's signals blocked still raises.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        alignToText();
        fitHeight();
    });
    alignToText();
    fitHeight();
}

void GrowingTextEdit::alignToText()
{
    if (m_options.direction != Direction::wholeText)
        return;
    // The plain-text layout does not mirror alignment for right-to-left text:
    // the field sets it from the text itself.
    const QString text = toPlainText();
    const bool rightToLeft = text.isEmpty() ? layoutDirection() == Qt::RightToLeft : text.isRightToLeft();
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::Alignment alignment = leadingEdge(direction);
    QTextOption option = document()->defaultTextOption();
    if (option.alignment() == alignment && option.textDirection() == direction)
        return;
    option.setAlignment(alignment);
    option.setTextDirection(direction);
    document()->setDefaultTextOption(option);
}

void GrowingTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_options.shiftReturnBreaksLine && (event->modifiers() & Qt::ShiftModifier))
        // A paragraph break, so the text reads back with a plain line feed.
        insertPlainText(QStringLiteral("\n"));
    else
        Q_EMIT submitted();
}

void GrowingTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source != nullptr && source->hasText())
        insertPlainText(source->text());
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

void GrowingTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToText();
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

int GrowingTextEdit::heightFor(int lines) const
{
    const QMargins margins = contentsMargins();
    // A laid-out line may round up to a pixel more than the font's spacing.
    return lines * (fontMetrics().lineSpacing() + 1) + int(2 * document()->documentMargin()) + margins.top()
        + margins.bottom();
}

void GrowingTextEdit::fitHeight()
{
    // Each paragraph wrapped at the width shown, counted only until the field
    // is as tall as it grows, so a long pasted text costs no more than four lines.
    const int width = std::max(1, viewport()->width() - int(2 * document()->documentMargin()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines < maximumLines; block = block.next()) {
        QTextLayout layout(block.text(), font());
        option.setTextDirection(block.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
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
    // Below four lines all of the text shows; a scroll bar would only take
    // room from it.
    setVerticalScrollBarPolicy(lines < maximumLines ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (lines != m_lines) {
        m_lines = lines;
        updateGeometry();
    }
    setFixedHeight(heightFor(m_lines));
}

QSize GrowingTextEdit::sizeHint() const { return {240, heightFor(m_lines)}; }

QSize GrowingTextEdit::minimumSizeHint() const { return {80, heightFor(1)}; }
