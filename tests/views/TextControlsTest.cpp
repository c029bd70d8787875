#include "ViewStore.h"

#include "state/ReaderPreferences.h"
#include "views/TextControls.h"
#include "support/widgets/Screenshots.h"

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
    for (const Case& c : {Case{23, 23}, Case{23.9, 23}, Case{18.0001, 18}, Case{64, 64}, Case{17.5, 18},
                          Case{-3.7, 18}, Case{1e300, 64}, Case{infinity, 64}, Case{-infinity, 18},
                          Case{std::numeric_limits<double>::quiet_NaN(), 18}, Case{3e9, 64}})
        EXPECT_EQ(wholeSliderValue(c.value, 18, 64), c.expected) << c.value;
}

TEST_F(TextControlsTest, SlidersShowAndWriteTheWholeNumbers)
{
    ReaderPreferences& preferences = *store->preferences();
    ReaderConfiguration configuration = preferences.configuration();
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
    EXPECT_TRUE(controls.valueLabel(0)->font().fixedPitch() || QFontInfo(controls.valueLabel(0)->font()).fixedPitch());

    QSignalSpy written(&defaults, &Defaults::changed);
    controls.slider(0)->setFocus();
    QTest::keyClick(controls.slider(0), Qt::Key_Right);
    EXPECT_EQ(preferences.configuration().matnSize, 31);
    EXPECT_EQ(written.count(), 1);
    EXPECT_EQ(controls.valueLabel(0)->text(), QStringLiteral("31"));

    controls.slider(2)->setValue(0);
    EXPECT_EQ(preferences.configuration().lineSpacing, 0);
    EXPECT_EQ(preferences.configuration().matnSize, 31) << "one field changes";

    // A change made elsewhere moves the slider and writes nothing back.
    written.clear();
    configuration = preferences.configuration();
    configuration.commentarySize = 40.2;
    preferences.setConfiguration(configuration);
    EXPECT_EQ(written.count(), 1) << "the outside change itself only";
    EXPECT_EQ(controls.slider(1)->value(), 40);
    EXPECT_EQ(controls.valueLabel(1)->text(), QStringLiteral("40"));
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
    EXPECT_EQ(controls.valueLabel(0)->text(), QStringLiteral("18"));
    EXPECT_EQ(controls.valueLabel(1)->text(), QStringLiteral("52"));
    EXPECT_EQ(controls.valueLabel(2)->text(), QStringLiteral("0"));

    controls.slider(0)->setValue(20);
    EXPECT_EQ(preferences.configuration().matnSize, 20) << "a move repairs the field";
}

TEST_F(TextControlsTest, Screenshots)
{
    takeScreenshots(QStringLiteral("text-controls"), [&] {
        return std::make_unique<TextControls>(*store->preferences());
    }, QSize(300, 200));
}
