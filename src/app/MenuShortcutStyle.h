#pragma once

#include <QProxyStyle>

// The application's style for the menus of the menu bar, except that a
// mirrored menu draws each item's keys left to right as they are written:
// laid out right to left, "Ctrl+," would show as ",Ctrl+" and "Ctrl+]" as
// "[+Ctrl".
class MenuShortcutStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
