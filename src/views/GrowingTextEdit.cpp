#include "views/GrowingTextEdit.h"

#include "views/Layouts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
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
        keepToBounds();
        alignToText();
        fitHeight();
    });
    alignToText();
    fitHeight();
}

void GrowingTextEdit::keepToBounds()
{
    // The cut below changes the text once more.
    if (m_keeping)
        return;
    const QString text = toPlainText();
    if (text == m_kept)
        return;
    const std::optional<InputCut> pasted = std::exchange(m_pasteCut, std::nullopt);
    InputCut cut = pasted.value_or(InputCut{});
    if (m_options.bounds) {
        const TextRange inserted = insertedRange(m_kept, text, textCursor().position());
        const QStringView whole(text);
        const BoundedInsertion kept = boundedInsertion(whole.first(inserted.start), whole.sliced(inserted.start, inserted.length),
                                                       whole.sliced(inserted.end()), *m_options.bounds);
        if (kept.cut.any()) {
            cut |= kept.cut;
            const QScopedValueRollback<bool> keeping(m_keeping, true);
            // One step with the edit it mends, so undoing it never brings the
            // cut text back.
            QTextCursor edit(document());
            edit.joinPreviousEditBlock();
            edit.setPosition(int(inserted.start));
            edit.setPosition(int(inserted.end()), QTextCursor::KeepAnchor);
            edit.insertText(kept.text);
            edit.endEditBlock();
            QTextCursor caret = textCursor();
            caret.setPosition(edit.position());
            setTextCursor(caret);
        }
    }
    m_kept = toPlainText();
    setLastCut(cut);
    Q_EMIT boundedTextChanged();
}

void GrowingTextEdit::setLastCut(InputCut cut)
{
    if (cut == m_cut)
        return;
    m_cut = cut;
    Q_EMIT lastCutChanged();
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
    if (source == nullptr || !source->hasText())
        return;
    QString text = source->text();
    if (m_options.bounds) {
        // Cut before it is inserted: the field would lay a pasted book out
        // whole before any change could be mended.
        const QTextCursor cursor = textCursor();
        const QString current = toPlainText();
        const QStringView whole(current);
        BoundedInsertion kept = boundedInsertion(whole.first(cursor.selectionStart()), text,
                                                 whole.sliced(cursor.selectionEnd()), *m_options.bounds);
        text = std::move(kept.text);
        m_pasteCut = kept.cut;
    }
    insertPlainText(text);
    // Told even when nothing of it fitted and the text did not change.
    if (const std::optional<InputCut> cut = std::exchange(m_pasteCut, std::nullopt))
        setLastCut(*cut);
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
