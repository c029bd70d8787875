#pragma once

#include <QProxyStyle>

// A style that lays out a right-to-left push button with both an icon and a
// title as a left-to-right one, mirrored: the two centred together, the icon
// on the right and the title beside it on its left. Qt's common style aligns
// that title to the right of its room without saying so absolutely, which a
// right-to-left painter turns to the left: the title lands against the
// button's left edge, or past it, away from its icon.
class RightToLeftIconButtonStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
