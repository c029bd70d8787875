#include "views/RightToLeftIconButtons.h"

#include <QStyleOptionButton>

namespace {

// Between the icon and the title, as Qt's push button counts it in its size.
constexpr int iconSpacing = 4;

} // namespace

void RightToLeftIconButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                             const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButtonLabel || button == nullptr || button->direction != Qt::RightToLeft
        || button->icon.isNull() || button->text.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (!proxy()->styleHint(SH_UnderlineShortcut, button, widget))
        flags |= Qt::TextHideMnemonic;
    const QRect room = button->rect;
    const int textWidth = button->fontMetrics.boundingRect(room, flags, button->text).width();
    const int iconWidth = button->iconSize.width();
    const int left = room.x() + std::max(0, (room.width() - textWidth - iconSpacing - iconWidth) / 2);
    const QRect text(left, room.y(), textWidth, room.height());
    // The icon alone, centred by the base style in its own place, keeps the
    // base style's states (disabled, pressed, on).
    QStyleOptionButton icon(*button);
    icon.text.clear();
    icon.rect = QRect(text.right() + 1 + iconSpacing, room.y(), iconWidth, room.height());
    QProxyStyle::drawControl(element, &icon, painter, widget);
    proxy()->drawItemText(painter, text, flags, button->palette, button->state & State_Enabled, button->text,
                          QPalette::ButtonText);
}
