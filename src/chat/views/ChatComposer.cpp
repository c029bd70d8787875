#include "chat/views/ChatComposer.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QTextOption>

#include <algorithm>

ChatComposer::ChatComposer(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each paragraph runs the way its own text reads: an Arabic question
    // starts at the right in an English interface too.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    document()->setDefaultTextOption(option);
    // The lines a block wraps into are known once it is laid out, which the
    // layout announces as a change of the document's size.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ChatComposer::fitHeight);
    fitHeight();
}

QSize ChatComposer::sizeHint() const { return {QPlainTextEdit::sizeHint().width(), heightFor(m_lines)}; }

QSize ChatComposer::minimumSizeHint() const { return {QPlainTextEdit::minimumSizeHint().width(), heightFor(1)}; }

void ChatComposer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier) {
            // A paragraph break, so the text reads back with a plain line feed.
            insertPlainText(QStringLiteral("\n"));
        } else {
            Q_EMIT submitted();
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ChatComposer::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

void ChatComposer::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

int ChatComposer::heightFor(int lines) const
{
    const QMargins margins = contentsMargins();
    // A laid-out line may round up to a pixel more than the font's spacing.
    return lines * (fontMetrics().lineSpacing() + 1) + int(2 * document()->documentMargin()) + margins.top()
        + margins.bottom() + 2 * frameWidth();
}

void ChatComposer::fitHeight()
{
    // The plain layout counts every line it has laid out, wrapped ones included.
    const int lines = std::clamp(document()->lineCount(), 1, maximumLines);
    if (lines != m_lines || height() != heightFor(lines)) {
        m_lines = lines;
        // Below four lines all of the text shows; a scroll bar would only
        // take room from it.
        setVerticalScrollBarPolicy(lines < maximumLines ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        setFixedHeight(heightFor(lines));
        updateGeometry();
    }
}
