/*
 * Exercises the three sliders that edit the reader's preferences, and the number label that goes
 * with each. Slider 0 stands for matnSize, 1 for commentarySize and 2 for lineSpacing. Values pass
 * both ways: moving a slider writes its one field, while a change to the configuration moves
 * slider and label without a write back. Stored values are doubles and may be fractional or not
 * finite, but the numbers shown are whole and within the slider's range.
 */
#include "ViewStore.h"

#include "state/ReaderPreferences.h"
#include "views/TextControls.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"
#include "support/widgets/ShotPlaces.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <limits>

namespace {

using TextControlsTest = ViewStoreTest;

} // namespace

TEST(TextControlsValue, WholeNumberWithinTheRange)
{
    struct Case {
        double value;
        int expected;
    };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Fractions are cut, not rounded: 23.9 gives 23. Values outside end at the nearer limit, so
    // 17.5 gives 18, and 3e9, too large for a 32-bit int, gives 64. NaN has no nearer limit and
    // gives the minimum.
    for (const Case& c : {Case{23, 23}, Case{23.9, 23}, Case{18.0001, 18}, Case{64, 64}, Case{17.5, 18},
                          Case{-3.7, 18}, Case{1e300, 64}, Case{infinity, 64}, Case{-infinity, 18},
                          Case{std::numeric_limits<double>::quiet_NaN(), 18}, Case{3e9, 64}})
        EXPECT_EQ(wholeSliderValue(c.value, 18, 64), c.expected) << c.value;
}

TEST_F(TextControlsTest, SlidersShowAndWriteTheWholeNumbers)
{
    ReaderPreferences& preferences = *store->preferences();
    ReaderConfiguration configuration = preferences.configuration();
    // A fraction above one half tells cutting from rounding: the label must read 30, not 31.
    configuration.matnSize = 30.6;
    preferences.setConfiguration(configuration);

    TextControls controls(preferences);
    ASSERT_EQ(TextControls::settings().size(), 3);
    EXPECT_EQ(controls.slider(0)->minimum(), 18);
    EXPECT_EQ(controls.slider(0)->maximum(), 64);
    EXPECT_EQ(controls.slider(1)->minimum(), 16);
    EXPECT_EQ(controls.slider(1)->maximum(), 52);
    EXPECT_EQ(controls.slider(2)->minimum(), 0);
    EXPECT_EQ(controls.slider(2)->maximum(), 30);
    EXPECT_EQ(controls.valueLabel(0)->text(), QStringLiteral("30"));
    EXPECT_EQ(controls.valueLabel(1)->text(), QStringLiteral("23"));
    // The font's own fixedPitch() tells what was requested, QFontInfo what the system actually
    // found; either will do.
    EXPECT_TRUE(controls.valueLabel(0)->font().fixedPitch() || QFontInfo(controls.valueLabel(0)->font()).fixedPitch());

    // Created after the controls, the spy counts no signal from setting them up.
    QSignalSpy written(&defaults, &Defaults::changed);
    controls.slider(0)->setFocus();
    // One step from the shown 30 gives 31, which replaces the stored 30.6.
    QTest::keyClick(controls.slider(0), Qt::Key_Right);
    EXPECT_EQ(preferences.configuration().matnSize, 31);
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(controls.valueLabel(0)->text(), QStringLiteral("31"));

    controls.slider(2)->setValue(0);
    EXPECT_EQ(preferences.configuration().lineSpacing, 0);
    EXPECT_EQ(preferences.configuration().matnSize, 31) << "one field changes";

    // A change made elsewhere moves the slider and writes nothing back.
    written.clear();
    // Read again, because the local copy still holds the old matnSize of 30.6 and would undo the
    // edits above.
    configuration = preferences.configuration();
    configuration.commentarySize = 40.2;
    preferences.setConfiguration(configuration);
    EXPECT_EQ(written.count(), 1) << "the outside change itself only";
    EXPECT_EQ(controls.slider(1)->value(), 40);
    EXPECT_EQ(controls.valueLabel(1)->text(), QStringLiteral("40"));
    // The slider stands at 40, so a stored 40 here would mean that moving it from code had written
    // back.
    EXPECT_EQ(preferences.configuration().commentarySize, 40.2);
}

TEST_F(TextControlsTest, ADamagedValueStillShowsANumber)
{
    ReaderPreferences& preferences = *store->preferences();
    ReaderConfiguration configuration = preferences.configuration();
    configuration.matnSize = std::numeric_limits<double>::quiet_NaN();
    configuration.commentarySize = 1e200;
    configuration.lineSpacing = -std::numeric_limits<double>::infinity();
    preferences.setConfiguration(configuration);

    TextControls controls(preferences);
    // Each slider's range decides what is shown: NaN falls to the minimum 18, 1e200 stops at 52
    // and minus infinity at 0.
    EXPECT_EQ(controls.valueLabel(0)->text(), QStringLiteral("18"));
    EXPECT_EQ(controls.valueLabel(1)->text(), QStringLiteral("52"));
    EXPECT_EQ(controls.valueLabel(2)->text(), QStringLiteral("0"));

    // A QSlider reports only a real change of value, so the new value must differ from the 18 it
    // already has.
    controls.slider(0)->setValue(20);
    EXPECT_EQ(preferences.configuration().matnSize, 20) << "a move repairs the field";
}

// Each setting's name on the leading side, its number on the trailing side,
// and its slider under both, on the ground of the appearance.
TEST_F(TextControlsTest, Screenshots)
{
    QList<QHash<QString, QRect>> places; // one for each shot, in its order
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("text-controls"), [&] {
        auto controls = std::make_unique<TextControls>(*store->preferences());
        // The labels in the order made: each setting's name, then its number.
        const QList<QLabel*> labels = controls->findChildren<QLabel*>();
        for (int row = 0; row < 3; ++row) {
            labels.at(2 * row)->setObjectName(QStringLiteral("title%1").arg(row));
            controls->valueLabel(row)->setObjectName(QStringLiteral("value%1").arg(row));
            controls->slider(row)->setObjectName(QStringLiteral("slider%1").arg(row));
        }
        // Shown at the screenshot's own size, so that the recorded rectangles match the pixels of
        // the image.
        showForShot(*controls, QSize(300, 200));
        places.append(namedPlaces(*controls));
        return controls;
    }, QSize(300, 200));
    ASSERT_EQ(shots.size(), 4);
    ASSERT_EQ(places.size(), 4);
    for (qsizetype i = 0; i < shots.size(); ++i) {
        const Screenshot& shot = shots[i];
        const QColor ground = shot.image.pixelColor(1, 1);
        EXPECT_EQ(AppAppearances::isDark(QPalette(ground)), shot.dark) << shot.suffix().toStdString();
        const int middle = shot.image.width() / 2;
        for (int row = 0; row < 3; ++row) {
            const std::string where = shot.suffix().toStdString() + " row " + std::to_string(row);
            const QRect value = places[i].value(QStringLiteral("value%1").arg(row));
            // Ink is measured instead of the label's rectangle, since a label can be wider than
            // its text. The pair holds the leftmost and rightmost inked columns.
            const auto titleInk = inkColumns(shot.image, places[i].value(QStringLiteral("title%1").arg(row)), ground);
            const auto valueInk = inkColumns(shot.image, value, ground);
            ASSERT_TRUE(titleInk && valueInk) << where << ": the name or the number cannot be seen";
            const QRect slider = places[i].value(QStringLiteral("slider%1").arg(row));
            EXPECT_TRUE(inkColumns(shot.image, slider, ground).has_value()) << where << ": no slider to be seen";
            EXPECT_GT(slider.top(), value.bottom()) << where << ": the slider is not under its line";
            // In a 300 pixel wide image the middle is 150. In Arabic the name's leftmost ink must
            // lie beyond it and the number's rightmost ink before it; in English the sides are
            // exchanged.
            if (shot.language == AppLanguage::arabic) {
                EXPECT_GT(titleInk->first, middle) << where << ": the name is not on the right";
                EXPECT_LT(valueInk->second, middle) << where << ": the number is not on the left";
            } else {
                EXPECT_LT(titleInk->second, middle) << where << ": the name is not on the left";
                EXPECT_GT(valueInk->first, middle) << where << ": the number is not on the right";
            }
        }
    }
}
