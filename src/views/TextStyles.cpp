#include "views/TextStyles.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPointer>
#include <QWidget>

namespace {

struct Metrics {
    int pixelSize;
    QFont::Weight weight;
};

Metrics metrics(TextStyle style)
{
    switch (style) {
    case TextStyle::title2:
        return {17, QFont::Normal};
    case TextStyle::title3:
        return {15, QFont::Normal};
    case TextStyle::headline:
        return {13, QFont::DemiBold};
    case TextStyle::body:
        return {13, QFont::Normal};
    case TextStyle::callout:
        return {12, QFont::Normal};
    case TextStyle::caption:
    case TextStyle::caption2:
        return {10, QFont::Normal};
    }
    return {13, QFont::Normal};
}

// Gives secondary text its colour again after every change of the
// application's palette: Qt keeps a colour that a widget set itself. A window
// hears of the change first, the widgets inside it as their inherited roles
// change. One filter serves every such widget and sees only their own events,
// so the cost of an event elsewhere does not grow with the rows on screen.
class SecondaryColours : public QObject {
public:
    static void add(QWidget* widget)
    {
        static auto* const shared = new SecondaryColours(QCoreApplication::instance());
        // Installing it again on the same widget keeps one.
        widget->installEventFilter(shared);
        update(widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Setting the same colours again changes nothing and raises no event.
        const QEvent::Type type = event->type();
        if ((type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange) && watched->isWidgetType())
            update(static_cast<QWidget*>(watched));
        return false;
    }

private:
    using QObject::QObject;

    static void update(QWidget* widget)
    {
        // Only the text roles are the widget's own; the rest keep following
        // its parent.
        QPalette palette;
        palette.setResolveMask(0);
        const QColor colour = TextStyles::secondaryColor(QApplication::palette(widget));
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Text, colour);
        widget->setPalette(palette);
    }
};

} // namespace

namespace TextStyles {

QFont font(TextStyle style)
{
    const Metrics m = metrics(style);
    QFont result = QApplication::font();
    result.setPixelSize(m.pixelSize);
    result.setWeight(m.weight);
    return result;
}

QFont digitsFont(TextStyle style)
{
    // Asked for by its kind as well: some platforms' "system fixed font" names
    // a family that resolves to a proportional face.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setStyleHint(QFont::Monospace);
    digits.setFixedPitch(true);
    digits.setPixelSize(metrics(style).pixelSize);
    return digits;
}

QColor secondaryColor(const QPalette& palette)
{
    QColor colour = palette.color(QPalette::Active, QPalette::WindowText);
    colour.setAlphaF(0.6f);
    return colour;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void apply(QWidget* widget, TextStyle style, bool secondary)
{
    widget->setFont(font(style));
    if (secondary)
        SecondaryColours::add(widget);
}

} // namespace TextStyles
