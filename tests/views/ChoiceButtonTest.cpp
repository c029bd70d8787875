#include "views/ChoiceButton.h"

#include "state/AppAppearance.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

// The chosen segment must stand out from the others in either appearance: it
// is drawn near the selection colour, the others far from it.
TEST(ChoiceButton, TheCheckedStateIsDrawnInTheSelectionColour)
{
    for (const QPalette& palette : {AppAppearances::lightPalette(), AppAppearances::darkPalette()}) {
        QApplication::setPalette(palette);
        ChoiceButton on(QStringLiteral("Matn"));
        ChoiceButton off(QStringLiteral("Commentaries"));
        on.setChecked(true);
        // At their own small size, where the style keeps drawn panels in a cache.
        for (ChoiceButton* button : {&on, &off})
            button->resize(button->sizeHint());
        const QColor highlight = palette.color(QPalette::Highlight);
        // A point of the panel clear of the text and the frame.
        const QPoint panel(3, on.height() / 2);
        // A plain checked button of the same size drawn first: the style's
        // cached panel of it must not stand in for the chosen segment.
        QToolButton plain;
        plain.setText(on.text());
        plain.setCheckable(true);
        plain.setChecked(true);
        plain.resize(on.size());
        plain.grab();
        const QColor other = off.grab().toImage().pixelColor(panel);
        const QColor chosen = on.grab().toImage().pixelColor(panel);
        EXPECT_LT(distance(chosen, highlight), 90) << chosen.name().toStdString();
        EXPECT_GT(distance(other, highlight), 150) << other.name().toStdString();
    }
    QApplication::setPalette(AppAppearances::lightPalette());
}
