#include "support/widgets/Screenshots.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

// Every screen's screenshots rest on this: each combination is built anew in
// its own language, direction and palette, and what was in force comes back.
TEST(Screenshots, RendersEachLanguageAndAppearanceAndRestoresTheApplication)
{
    const AppLanguage language = AppLanguages::current();
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();

    QList<Qt::LayoutDirection> directions;
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("screenshot-helper"), [&] {
        auto label = std::make_unique<QLabel>(QStringLiteral("نص"));
        directions.append(label->layoutDirection());
        return label;
    }, QSize(120, 40));

    ASSERT_EQ(shots.size(), 4);
    EXPECT_EQ(shots[0].suffix(), QStringLiteral("en-light"));
    EXPECT_EQ(shots[3].suffix(), QStringLiteral("ar-dark"));
    EXPECT_EQ(directions, (QList<Qt::LayoutDirection>{Qt::LeftToRight, Qt::LeftToRight, Qt::RightToLeft, Qt::RightToLeft}));
    EXPECT_EQ(shots[0].image.size(), QSize(120, 40));
    EXPECT_GT(pixelAt(shots[0].image, {2, 2}).lightness(), pixelAt(shots[1].image, {2, 2}).lightness());

    EXPECT_EQ(AppLanguages::current(), language);
    EXPECT_EQ(QGuiApplication::layoutDirection(), direction);
}
