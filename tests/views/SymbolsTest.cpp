/*
 * Renders the symbols from Symbols::table() and inspects the pixels: each must leave ink in the
 * light and the dark palette, and icons must follow a later palette change or take a tint. The
 * palette is application-wide and decides the icon theme, so the first two tests end by setting
 * the light one. The last test lays the symbols out on a sheet, records where each widget stands
 * while the sheet is built, and then looks for ink at those places in the screenshots.
 */
#include "views/Symbols.h"

#include "state/AppAppearance.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"
#include "support/widgets/ShotPlaces.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Whether any pixel of the image is drawn at all.
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any alpha above 0 counts, so one faint edge pixel is enough; colour plays no part.
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(Symbols, EverySymbolDrawsInBothAppearances)
{
    QSet<QString> seen;
    for (const QPalette& palette : {AppAppearances::lightPalette(), AppAppearances::darkPalette()}) {
        QApplication::setPalette(palette);
        for (const Symbols::Entry& entry : Symbols::table()) {
            const QIcon icon = Symbols::icon(entry.symbol);
            ASSERT_FALSE(icon.isNull()) << entry.symbol.toStdString() << " as " << entry.themeName.toStdString();
            EXPECT_TRUE(hasInk(icon.pixmap(22).toImage())) << entry.symbol.toStdString();
            seen.insert(entry.symbol);
        }
        EXPECT_EQ(QIcon::themeName(), AppAppearances::isDark(palette) ? "breeze-dark" : "breeze");
    }
    // A set drops repeats, so the sizes match only if no symbol is listed twice in the table. The
    // second palette's pass adds nothing new to it.
    EXPECT_EQ(seen.size(), Symbols::table().size()) << "each symbol once";
    EXPECT_TRUE(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
    QApplication::setPalette(AppAppearances::lightPalette());
}

// Icons handed out before a change of appearance redraw from the other theme,
// and our own symbols change their ink with it.
TEST(Symbols, IconsFollowTheAppearanceAfterTheyWereMade)
{
    QApplication::setPalette(AppAppearances::lightPalette());
    const QIcon theme = Symbols::icon(QStringLiteral("magnifyingglass"));
    const QIcon own = Symbols::icon(QStringLiteral("sparkle.magnifyingglass"));
    const QImage themeLight = theme.pixmap(22).toImage();
    const QImage ownLight = own.pixmap(22).toImage();

    QApplication::setPalette(AppAppearances::darkPalette());
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("breeze-dark"));
    // The same QIcon objects are asked again, so the new drawing has to come from the icon itself
    // and not from a fresh lookup.
    EXPECT_NE(theme.pixmap(22).toImage(), themeLight);
    EXPECT_NE(own.pixmap(22).toImage(), ownLight);
    QApplication::setPalette(AppAppearances::lightPalette());
}

TEST(Symbols, TintedKeepsTheShapeInTheColour)
{
    const QImage image = Symbols::tinted(QStringLiteral("book.fill"), 16, QColor(0xd0, 0x20, 0x20)).toImage();
    bool inked = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Only opaque pixels are compared. Edge pixels can be partly transparent, and rounding
            // in premultiplied storage may shift their colour slightly.
            if (colour.alpha() == 255) {
                inked = true;
                EXPECT_EQ(colour.rgb(), QColor(0xd0, 0x20, 0x20).rgb());
            }
        }
    }
    // Guards against an image with no opaque pixel, for which the loop would compare nothing.
    EXPECT_TRUE(inked);
}

// A sheet of every symbol, to be looked at: each one drawn so that it stands
// out from the ground of its appearance, on the leading side of its name.
TEST(Symbols, Screenshots)
{
    QList<QHash<QString, QRect>> places; // one for each shot, in its order
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("symbols"), [&] {
        auto sheet = std::make_unique<QWidget>();
        auto* grid = new QGridLayout(sheet.get());
        int index = 0;
        for (const Symbols::Entry& entry : Symbols::table()) {
            auto* icon = new QLabel;
            icon->setPixmap(Symbols::icon(entry.symbol).pixmap(22));
            icon->setObjectName(QStringLiteral("icon:") + entry.symbol);
            auto* name = new QLabel(entry.symbol);
            name->setTextFormat(Qt::PlainText);
            name->setObjectName(QStringLiteral("name:") + entry.symbol);
            // Three symbols to a row, two columns each: index 4 goes to row 1, with its icon in
            // column 2 and its name in column 3.
            grid->addWidget(icon, index / 3, (index % 3) * 2);
            grid->addWidget(name, index / 3, (index % 3) * 2 + 1);
            ++index;
        }
        // The sheet is shown first so that the layout has given the widgets their positions when
        // the rectangles are recorded.
        showForShot(*sheet);
        places.append(namedPlaces(*sheet));
        return sheet;
    });
    ASSERT_EQ(shots.size(), 4);
    ASSERT_EQ(places.size(), 4);
    for (qsizetype i = 0; i < shots.size(); ++i) {
        const Screenshot& shot = shots[i];
        // The corner lies in the layout's margin, so it shows the bare background.
        const QColor ground = shot.image.pixelColor(0, 0);
        EXPECT_EQ(AppAppearances::isDark(QPalette(ground)), shot.dark) << shot.suffix().toStdString();
        for (const Symbols::Entry& entry : Symbols::table()) {
            const std::string where = shot.suffix().toStdString() + " " + entry.symbol.toStdString();
            const QRect icon = places[i].value(QStringLiteral("icon:") + entry.symbol);
            const QRect name = places[i].value(QStringLiteral("name:") + entry.symbol);
            EXPECT_TRUE(inkColumns(shot.image, icon, ground).has_value()) << where << ": no symbol to be seen";
            EXPECT_TRUE(inkColumns(shot.image, name, ground).has_value()) << where << ": no name to be seen";
            // x grows rightwards in both languages, so the mirrored layout turns the comparison
            // round.
            if (shot.language == AppLanguage::arabic)
                EXPECT_GT(icon.left(), name.right()) << where << ": the symbol is not on the right";
            else
                EXPECT_LT(icon.right(), name.left()) << where << ": the symbol is not on the left";
        }
    }
}
