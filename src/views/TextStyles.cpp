#include "views/TextStyles.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPointer>
#include <QWidget>

#include <algorithm>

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
// application's palette. Qt does not tell a widget whose own palette sets the
// text colour, so one filter on the application keeps the list.
class SecondaryColours : public QObject {
public:
    static void add(QWidget* widget)
    {
        static SecondaryColours* instance = [] {
            auto* colours = new SecondaryColours(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(colours);
            return colours;
        }();
        if (!widget->property(marker).toBool()) {
            widget->setProperty(marker, true);
            instance->remember(widget);
        }
        update(widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
            m_widgets.removeAll(nullptr);
            for (const QPointer<QWidget>& widget : std::as_const(m_widgets))
                update(widget);
        }
        return false;
    }

private:
    using QObject::QObject;
    static constexpr const char* marker = "sorvikSecondaryText";

    // Rows come and go with every search, so the deleted ones are dropped
    // whenever the list has doubled since the last sweep: bounded by twice
    // the widgets alive, at a constant cost per widget.
    void remember(QWidget* widget)
    {
        if (m_widgets.size() >= m_sweepAt) {
            m_widgets.removeAll(nullptr);
            m_sweepAt = std::max<qsizetype>(256, 2 * m_widgets.size());
        }
        m_widgets.append(widget);
    }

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

    QList<QPointer<QWidget>> m_widgets;
    qsizetype m_sweepAt = 256;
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
