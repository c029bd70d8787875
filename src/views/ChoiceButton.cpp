#include "views/ChoiceButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

ChoiceButton::ChoiceButton(const QString& text, QWidget* parent)
    : QToolButton(parent)
{
    setText(text);
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void ChoiceButton::paintEvent(QPaintEvent* event)
{
    if (!isChecked()) {
        QToolButton::paintEvent(event);
        if (hasFocus()) {
            QPainter painter(this);
            drawFocusRing(painter, palette().color(QPalette::Active, QPalette::Highlight));
        }
        return;
    }
    // Drawn here rather than by handing the style a recoloured palette: the
    // style caches small button panels and may hand back the plain one.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor fill = palette().color(group, QPalette::Highlight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(fill.darker(125));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 1.5, -0.5, -0.5), 2, 2);
    option.palette.setColor(QPalette::ButtonText, palette().color(group, QPalette::HighlightedText));
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
    if (hasFocus())
        drawFocusRing(painter, palette().color(group, QPalette::HighlightedText));
}

// The style draws a focus frame only after a Tab in the same window and not
// at all over the selection colours: a ring of our own, in the colour that
// stands out from the fill, inside the button's edge.
void ChoiceButton::drawFocusRing(QPainter& painter, const QColor& colour) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 3.5, -2.5, -2.5), 2, 2);
    painter.restore();
}
