/*
 * Keeps the whole text in m_full and hands QLabel only what fits. A new text, a resize or a font
 * change runs elide(), which starts from m_full again, so a widened label regains its letters.
 */
#include "views/ElidedLabel.h"

#include "views/Layouts.h"
#include "views/TextElision.h"

#include <QEvent>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Measured from m_full, not text(): a hint taken from the shortened text would keep the label
    // narrow.
    return {fontMetrics().horizontalAdvance(m_full) + margins.left() + margins.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide()
{
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    // Where too little of the text would be left to say anything, the row's
    // symbol stands for the text alone.
    const QString shown = TextElision::atEndLegibly(m_full, fontMetrics(), room);
    setToolTip(shown == m_full ? QString() : plainToolTip(m_full));
    // Setting a label's text can ask for a new layout and so another resize; skipping an equal
    // text ends that round.
    if (shown != text())
        setText(shown);
}
