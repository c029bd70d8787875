/*
 * Drives the font chooser with key and mouse events over the preferences of the fixture's store,
 * and checks which names it lists, which it marks and what it writes back. The fixture's helpers
 * translate between font names and list rows, so the tests speak in names alone. Two tests check
 * the width given to a font's sample by numbers, without building a chooser. The last one compares
 * the brightness of screenshots.
 */
#include "library/SorvikEdition.h"
#include "screens/FontChooser.h"
#include "state/ReaderPreferences.h"
#include "support/widgets/Screenshots.h"

#include "views/ViewStore.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FontChooserTest : public ViewStoreTest {
protected:
    // Bound while the fixture is being constructed, so the store has to exist before SetUp runs.
    ReaderPreferences& preferences = *store->preferences();

    // Changes the name in a copy of the whole configuration, so the other settings stay as they
    // were. The name is not checked here, which lets a test set a family that does not exist.
    void useFont(const QString& name)
    {
        ReaderConfiguration configuration = preferences.configuration();
        configuration.fontName = name;
        preferences.setConfiguration(configuration);
    }

    // Collects every marked row instead of stopping at the first, so a second mark by mistake
    // would show up as an extra name. No mark gives an empty list.
    static QStringList checked(const FontChooser& chooser)
    {
        QStringList names;
        const QAbstractItemModel* model = chooser.list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(FontChooser::currentRole).toBool())
                names.append(model->index(row, 0).data().toString());
        }
        return names;
    }

    static void click(FontChooser& chooser, const QString& name)
    {
        // The position in shownNames is used as the model's row, so both must have the same order
        // and the same filter. A name that is filtered out gives -1, and the assertion then leaves
        // this helper only, not the calling test.
        const int row = chooser.shownNames().indexOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        QListView* list = chooser.list();
        // visualRect answers in viewport coordinates, which is why the click goes to the viewport
        // and not to the list.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

// The search text is used as typed: case is ignored, spaces are not trimmed.
TEST_F(FontChooserTest, FiltersByWhatIsTypedIgnoringCase)
{
    FontChooser chooser(preferences);
    const QStringList all = preferences.fontNames();
    QStringList withSpace;
    for (const QString& name : all) {
        if (name.contains(QLatin1Char(' ')))
            withSpace.append(name);
    }
    // Without a single name holding a space, the one-space search below would expect an empty list
    // and could not be told from a search that finds nothing.
    ASSERT_FALSE(withSpace.isEmpty());

    // Clears the field first, so each search starts from nothing and not from the text before it.
    // An empty text presses no key and leaves the field cleared.
    auto type = [&chooser](const QString& text) {
        chooser.searchField()->clear();
        QTest::keyClicks(chooser.searchField(), text);
        return chooser.shownNames();
    };
    EXPECT_EQ(type(QString()), all);
    const QStringList ami = type(QStringLiteral("ami"));
    EXPECT_TRUE(ami.contains(QStringLiteral("Amiri")));
    for (const QString& name : ami)
        EXPECT_TRUE(name.contains(QStringLiteral("ami"), Qt::CaseInsensitive)) << name.toStdString();
    EXPECT_EQ(type(QStringLiteral(" ")), withSpace);
    EXPECT_EQ(type(QStringLiteral("zzz")), QStringList{});
    // Repeated after a search without results, to show that the full list comes back in its first
    // order.
    EXPECT_EQ(type(QString()), all);
}

TEST_F(FontChooserTest, MarksOnlyTheFontInUse)
{
    {
        // This chooser is gone before the font changes. The second is built afterwards, so the
        // test covers the mark set at construction, not one that moves in an open chooser.
        FontChooser chooser(preferences);
        EXPECT_EQ(checked(chooser), QStringList{QStringLiteral("Amiri")});
    }
    useFont(QStringLiteral("No Such Family"));
    FontChooser chooser(preferences);
    EXPECT_TRUE(checked(chooser).isEmpty());
}

TEST_F(FontChooserTest, AChoiceBecomesTheFontAndClosesCancelChangesNothing)
{
    struct Case {
        const char* current;
        const char* clicked;  // none: Cancel
        const char* after;
    };
    const Case cases[] = {
        {"Amiri", "Baghdad", "Baghdad"},
        {"Baghdad", "Baghdad", "Baghdad"},
        {"Damascus", nullptr, "Damascus"},
    };
    for (const Case& c : cases) {
        useFont(QLatin1String(c.current));
        FontChooser chooser(preferences);
        chooser.show();
        // Starts counting after useFont has written its own change, so the count holds only what
        // the click causes.
        QSignalSpy stored(&defaults, &Defaults::changed);
        if (c.clicked) {
            click(chooser, QLatin1String(c.clicked));
            EXPECT_EQ(chooser.result(), QDialog::Accepted) << c.clicked;
            // Choosing the font in use writes it again all the same.
            EXPECT_EQ(stored.count(), 1) << c.clicked;
        } else {
            QPushButton* cancel = nullptr;
            for (QPushButton* button : chooser.findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Cancel"))
                    cancel = button;
            }
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
            EXPECT_EQ(chooser.result(), QDialog::Rejected);
            EXPECT_EQ(stored.count(), 0);
        }
        EXPECT_FALSE(chooser.isVisible());
        EXPECT_EQ(preferences.configuration().fontName, QLatin1String(c.after));
    }
}

// A wide font's sample is whole whenever the row has room for it beside the
// name; only when both cannot fit is it cut, never below three fifths of the row.
TEST(FontSampleWidth, AWideSampleIsCutOnlyWhenTheRowHasNoRoom)
{
    constexpr int gap = 8;
    // The row widths run 120, 137, 154 and so on, ending exactly at 460.
    for (int available = 120; available <= 460; available += 17) {
        for (int name : {0, 40, 120, 300}) {
            for (int sample : {30, 150, 260, 420}) {
                SCOPED_TRACE(testing::Message() << available << " " << name << " " << sample);
                const int width = fontSampleWidth(name, sample, available, gap);
                EXPECT_LE(width, sample);
                // In a row of 460, a name of 300 and a sample of 150 need 458 with the gap, so the
                // sample must keep its 150.
                if (name + gap + sample <= available) {
                    EXPECT_EQ(width, sample);
                }
                // Cut, it takes all the room the name leaves, and a long name
                // gives way to at least three fifths of the row.
                if (width < sample) {
                    // In a row of 460 with a sample of 420, a name of 120 leaves 332, which is
                    // more than three fifths, 276. A name of 300 leaves only 152, so there the 276
                    // decides.
                    EXPECT_GE(width, available - name - gap);
                    EXPECT_GE(width, available * 3 / 5);
                }
            }
        }
    }
}

// Whatever the font, a sample with room beside the name is drawn whole: a
// wide one is not held to a share of the row, nor cut by a rounded width.
TEST_F(FontChooserTest, ASampleWithRoomBesideTheNameIsDrawnWhole)
{
    const QString sample = SorvikEdition::current().bookTitle;
    constexpr int gap = 8;
    for (const QString& name : preferences.fontNames()) {
        QFont font(name);
        font.setPixelSize(20);
        const qreal needed = QFontMetricsF(font).horizontalAdvance(sample);
        for (int nameWidth : {40, 150}) {
            // A sample needing 201.4 pixels beside a name of 40 gets a row of 202 + 40 + 8 = 250.
            // At most one pixel is to spare, so rounding the needed width down to 201 would cut
            // the text.
            const int available = int(needed) + 1 + nameWidth + gap;
            const FontSample shown = fontRowSample(font, sample, nameWidth, available, gap);
            EXPECT_EQ(shown.text, sample) << name.toStdString() << " " << needed;
            EXPECT_LE(shown.width + gap + nameWidth, available) << name.toStdString();
        }
    }
}

TEST_F(FontChooserTest, Screenshots)
{
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("FontChooser"), [this] {
        auto chooser = std::make_unique<FontChooser>(preferences);
        chooser->searchField()->setText(QStringLiteral("a"));
        return chooser;
    }, QSize(460, 560));
    ASSERT_EQ(shots.size(), 4);
    // Compares brightness only, so the colours may change as long as the first shot stays lighter
    // than the second at this point.
    EXPECT_GT(pixelAt(shots[0].image, {230, 300}).lightness(), pixelAt(shots[1].image, {230, 300}).lightness());
}

} // namespace
