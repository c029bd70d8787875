/*
 * Answers the underline hint with 0 for menu items and buttons whose text marksAJoinedLetter
 * accepts, and leaves every other answer to the base style.
 */
#include "views/WholeWordMnemonics.h"

#include "views/Mnemonics.h"

#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>

int WholeWordMnemonicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                      QStyleHintReturn* returnData) const
{
    if (hint == SH_UnderlineShortcut) {
        // Each cast gives null for a missing option or one of another type, so such a query falls
        // through to the base style.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if ((item != nullptr && marksAJoinedLetter(item->text)) || (button != nullptr && marksAJoinedLetter(button->text)))
            return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
