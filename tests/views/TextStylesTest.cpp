/*
 * Checks the pixel sizes and weights of text styles, and that a label styled once with the
 * secondary colour takes a new colour when the application's palette changes, without a second
 * call to apply.
 */
#include "views/TextStyles.h"

#include "state/AppAppearance.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

TEST(TextStyles, SizesArePixelsAndTheSecondaryColourFollowsTheAppearance)
{
    EXPECT_EQ(TextStyles::font(TextStyle::body).pixelSize(), 13);
    EXPECT_EQ(TextStyles::font(TextStyle::title2).pixelSize(), 17);
    EXPECT_GT(TextStyles::font(TextStyle::headline).weight(), TextStyles::font(TextStyle::body).weight());

    QApplication::setPalette(AppAppearances::lightPalette());
    // Shown, as a window hears of the application's palette only once it is on screen.
    QLabel label(QStringLiteral("caption"));
    label.setAttribute(Qt::WA_DontShowOnScreen);
    label.show();
    TextStyles::apply(&label, TextStyle::caption, true);
    const QColor light = label.palette().color(QPalette::WindowText);
    EXPECT_EQ(light, TextStyles::secondaryColor(AppAppearances::lightPalette()));

    QApplication::setPalette(AppAppearances::darkPalette());
    // The label is read only after pending events have run, so that a queued palette change can
    // reach it.
    QCoreApplication::processEvents();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), TextStyles::secondaryColor(AppAppearances::darkPalette()));
    EXPECT_NE(label.palette().color(QPalette::WindowText), light);
    // The palette is shared by the whole process, so later tests would otherwise start dark.
    QApplication::setPalette(AppAppearances::lightPalette());
}
