/*
 * The style paints the shortened title from a copy of the button's option, so text() and the size
 * hint stay whole.
 */
#include "views/ElidedButton.h"

#include "views/Layouts.h"
#include "views/TextElision.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ElidedButton::ElidedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

// The size hint covers the whole title, so taking off the title's width leaves what surrounds it:
// 120 less 90 gives 30.
int ElidedButton::chrome() const { return sizeHint().width() - fontMetrics().horizontalAdvance(text()); }

QString ElidedButton::shownText() const
{
    if (width() >= sizeHint().width())
        return text();
    return TextElision::atEnd(text(), fontMetrics(), width() - chrome());
}

QSize ElidedButton::minimumSizeHint() const
{
    // A short title may need less than the legible width asks for, so the full hint caps the
    // minimum.
    QSize least = sizeHint();
    // Narrower, too little of the title would be left to say anything.
    least.setWidth(std::min(least.width(), chrome() + TextElision::legibleWidth(text(), fontMetrics())));
    return least;
}

void ElidedButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    setToolTip(shownText() == text() ? QString() : plainToolTip(text()));
}

void ElidedButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}
