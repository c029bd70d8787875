/*
 * Turns the appearance choice into a stored word, a translated title and the palette of the whole
 * application. rawValue() and fromRawValue() convert to and from the stored word by way of
 * allCases(). apply() installs one of two fixed palettes, both filled in by the same helper, or
 * hands the colours back to the platform.
 */
#include "state/AppAppearance.h"

#include "settings/AppLanguage.h"

#include <QGuiApplication>

namespace {

// Fills every colour group; the disabled group greys text out.
QPalette palette(const QColor& window, const QColor& base, const QColor& alternateBase, const QColor& text,
                 const QColor& disabledText, const QColor& highlight, const QColor& highlightedText,
                 const QColor& link, const QColor& toolTipBase)
{
    // Derives light, midlight, mid, dark and shadow from the button colour.
    QPalette result(window, window);
    // Without a group, setColor() sets the role for active, inactive and disabled alike, so the
    // disabled colours have to be set after these.
    result.setColor(QPalette::WindowText, text);
    result.setColor(QPalette::Base, base);
    result.setColor(QPalette::AlternateBase, alternateBase);
    result.setColor(QPalette::Text, text);
    result.setColor(QPalette::ButtonText, text);
    result.setColor(QPalette::BrightText, Qt::red);
    result.setColor(QPalette::Highlight, highlight);
    result.setColor(QPalette::HighlightedText, highlightedText);
    result.setColor(QPalette::Link, link);
    // A factor of 120 divides the brightness by 1.2: the light palette's link goes from 204 to
    // 170.
    result.setColor(QPalette::LinkVisited, link.darker(120));
    result.setColor(QPalette::ToolTipBase, toolTipBase);
    result.setColor(QPalette::ToolTipText, text);
    QColor placeholder = text;
    // 128 of 255 is about half opaque, so the hint text blends with whatever base lies behind it.
    placeholder.setAlpha(128);
    result.setColor(QPalette::PlaceholderText, placeholder);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        result.setColor(QPalette::Disabled, role, disabledText);
    // A selection in a disabled widget turns grey instead of keeping the accent colour.
    result.setColor(QPalette::Disabled, QPalette::Highlight, disabledText);
    return result;
}

} // namespace

namespace AppAppearances {

QString rawValue(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system:
        return QStringLiteral("system");
    case AppAppearance::light:
        return QStringLiteral("light");
    case AppAppearance::dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the result is a
    // null string.
    return QString();
}

std::optional<AppAppearance> fromRawValue(const QString& raw)
{
    // Comparing with rawValue() keeps the two directions in step, but a new case can be read back
    // only once allCases() lists it. The match is exact: "dark" is found, "Dark" gives nullopt.
    for (AppAppearance appearance : allCases()) {
        if (rawValue(appearance) == raw)
            return appearance;
    }
    return std::nullopt;
}

QList<AppAppearance> allCases() { return {AppAppearance::system, AppAppearance::light, AppAppearance::dark}; }

// L() is called anew each time, so the result should not be used as a stored key; rawValue()
// serves for that.
QString title(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system:
        return L(QStringLiteral("System"));
    case AppAppearance::light:
        return L(QStringLiteral("Light"));
    case AppAppearance::dark:
        return L(QStringLiteral("Dark"));
    }
    return QString();
}

QPalette lightPalette()
{
    return palette(QColor(0xef, 0xef, 0xef), Qt::white, QColor(0xf7, 0xf7, 0xf7), Qt::black, QColor(0xbe, 0xbe, 0xbe),
                   QColor(0x30, 0x8c, 0xc6), Qt::white, QColor(0x00, 0x55, 0xcc), QColor(0xff, 0xff, 0xdc));
}

QPalette darkPalette()
{
    return palette(QColor(0x35, 0x35, 0x35), QColor(0x23, 0x23, 0x23), QColor(0x2d, 0x2d, 0x2d),
                   QColor(0xe8, 0xe8, 0xe8), QColor(0x7f, 0x7f, 0x7f), QColor(0x2a, 0x82, 0xda), Qt::white,
                   QColor(0x5c, 0xa8, 0xf0), QColor(0x35, 0x35, 0x35));
}

bool isDark(const QPalette& palette)
{
    // Lightness is the mean of the largest and smallest channel, from 0 to 255. The dark window
    // grey 0x35 gives 53 and counts as dark; the light one, 0xef, gives 239 and does not.
    return palette.color(QPalette::Window).lightness() < 128;
}

void apply(AppAppearance appearance)
{
    // Palettes need a QGuiApplication; with a plain QCoreApplication, or before one exists, the
    // cast gives null and nothing is done.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    switch (appearance) {
    case AppAppearance::system:
        // A palette that sets no role resolves entirely to the platform's own,
        // so the desktop's light or dark colours show through.
        QGuiApplication::setPalette(QPalette());
        break;
    case AppAppearance::light:
        QGuiApplication::setPalette(lightPalette());
        break;
    case AppAppearance::dark:
        QGuiApplication::setPalette(darkPalette());
        break;
    }
}

} // namespace AppAppearances
