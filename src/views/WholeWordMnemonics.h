#pragma once

#include <QProxyStyle>

// A style that draws a menu item or a button whose marked letter joins its
// neighbours ("&افتح") without the line under that letter: the line would be
// drawn apart from the rest and break the word, as "اف‌تح". Alt and the letter
// work all the same.
class WholeWordMnemonicStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
