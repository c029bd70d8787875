#pragma once

#include "views/WholeWordMnemonics.h"

// The application's style for the menu bar and its menus, except that a
// mirrored menu draws each item's keys left to right as they are written:
// laid out right to left, "Ctrl+," would show as ",Ctrl+" and "Ctrl+]" as
// "[+Ctrl"; and that titles are drawn as whole words.
class MenuShortcutStyle : public WholeWordMnemonicStyle {
    Q_OBJECT
public:
    using WholeWordMnemonicStyle::WholeWordMnemonicStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
