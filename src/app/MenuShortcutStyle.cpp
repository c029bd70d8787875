#include "app/MenuShortcutStyle.h"

#include <QStyleOptionMenuItem>

void MenuShortcutStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The keys follow the title, after a tab.
    const qsizetype tab = item != nullptr ? item->text.indexOf(u'\t') : -1;
    if (element != CE_MenuItem || option->direction != Qt::RightToLeft || tab < 0) {
        WholeWordMnemonicStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Between two left-to-right marks the keys' punctuation takes their direction.
    constexpr QChar leftToRightMark(0x200E);
    QStyleOptionMenuItem keysLeftToRight = *item;
    keysLeftToRight.text = item->text.left(tab + 1) + leftToRightMark + item->text.mid(tab + 1) + leftToRightMark;
    WholeWordMnemonicStyle::drawControl(element, &keysLeftToRight, painter, widget);
}
