#include "chat/views/ChatText.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

ChatText::ChatText(const QString& text, QWidget* parent)
    : QTextEdit(parent)
    , m_text(text)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setSelectable(true);
    // Drawn on whatever holds it, as a label is (a citation's hover panel).
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    // Between words where it can, anywhere inside a word too wide for a line.
    // No direction is set for the whole: each paragraph reads by its letters.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(text);
    measureLine();

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChatText::setSelectable(bool selectable)
{
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::NoTextInteraction);
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

int ChatText::heightForWidth(int width) const
{
    return m_heights.at(width, [this](int at) {
        const QMargins margins = contentsMargins();
        // A copy, so that measuring never moves the lines on screen.
        const std::unique_ptr<QTextDocument> copy(document()->clone());
        copy->setTextWidth(std::max(1, at - margins.left() - margins.right()));
        return int(std::ceil(copy->size().height())) + margins.top() + margins.bottom();
    });
}

QSize ChatText::sizeHint() const
{
    // The text on one line, as wide as a label would ask for at most; a
    // layout narrower than that wraps it.
    const QMargins margins = contentsMargins();
    const int width = m_lineWidth + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize ChatText::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

void ChatText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // Its layout gives it the height for its width; a selection made with the
    // keyboard must not leave the text scrolled inside its own box.
    verticalScrollBar()->setValue(0);
}

void ChatText::wheelEvent(QWheelEvent* event)
{
    // Its box is as tall as its lines: the wheel scrolls the transcript, and
    // with Ctrl it would change this text's size alone.
    event->ignore();
}

void ChatText::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_heights.clear();
        measureLine();
        updateGeometry();
    }
}

void ChatText::measureLine()
{
    const int widest = fontMetrics().averageCharWidth() * 80;
    int width = 0;
    // Measured no further than the widest it asks for: a pasted block is long.
    QString start = m_text.left(200);
    start.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    for (const QString& line : start.split(QLatin1Char('\n')))
        width = std::max(width, fontMetrics().horizontalAdvance(line));
    m_lineWidth = std::min(width + 1, widest);
}
