#include "AppTest.h"

#include "app/HomeView.h"
#include "app/SearchField.h"
#include "library/MeaningSearchError.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <chrono>

namespace {

class HomeScreenshotsTest : public AppTest {
protected:
    std::unique_ptr<StudyStore> store;

    void SetUp() override
    {
        for (Commentary& unit : library->allUnits) {
            for (const BookSource& source : library->sourceList)
                if (source.id == unit.sourceID)
                    unit.title = source.title;
        }
        store = startedStore();
    }

    // The home screen over the store as it is; no search runs while the shots are taken.
    QList<Screenshot> shoot(const QString& name, ShotAppearance appearance = ShotAppearance::builtIn)
    {
        return takeScreenshots(QStringLiteral("home-") + name, [&] {
            HomeView::Options options;
            options.delays = {std::chrono::hours(1), std::chrono::hours(1)};
            return std::make_unique<HomeView>(*store, options);
        }, QSize(820, 560), appearance);
    }

    // Where the first mark other than the background is met on a row, from one side.
    static int firstMark(const QImage& image, int y, bool fromLeft)
    {
        const QColor background = image.pixelColor(fromLeft ? 0 : image.width() - 1, y);
        for (int step = 0; step < image.width(); ++step) {
            const int x = fromLeft ? step : image.width() - 1 - step;
            if (image.pixelColor(x, y) != background)
                return x;
        }
        return -1;
    }

    void TearDown() override
    {
        store.reset();
        AppTest::TearDown();
    }
};

} // namespace

TEST_F(HomeScreenshotsTest, Library)
{
    awaitTask(store->open(library->matn[1]));
    store->setPath({});
    const QList<Screenshot> shots = shoot(QStringLiteral("library"));
    for (const Screenshot& shot : shots) {
        // Dark text background in the dark appearance.
        EXPECT_EQ(AppAppearances::isDark(QPalette(shot.image.pixelColor(4, shot.image.height() - 4))), shot.dark)
            << shot.suffix().toStdString();
    }
}

TEST_F(HomeScreenshotsTest, MatnResults)
{
    store->toggleSaved(library->matn[2]);
    store->setQuery(QStringLiteral("صلاة"));
    awaitTask(store->search());
    ASSERT_EQ(store->results().size(), 3);
    const QList<Screenshot> shots = shoot(QStringLiteral("matn"));
    // The toolbar's buttons sit at the trailing end: right in English, left in Arabic.
    EXPECT_GT(firstMark(shots[0].image, 18, true), shots[0].image.width() / 2);
    EXPECT_LT(firstMark(shots[2].image, 18, false), shots[2].image.width() / 2);
}

TEST_F(HomeScreenshotsTest, CommentaryResults)
{
    library->allUnits[2].text = QStringLiteral(
        "قال الشارح رحمه الله تعالى في بيان أحكام الطهارة إن الماء المطلق هو الباقي على أصل خلقته وقوله طهور "
        "أي مطهر لغيره وهذا مذهب الجمهور من الفقهاء وقد خالف فيه بعضهم فقالوا إن الطهور بمعنى الطاهر");
    store->setScope(SearchScope::commentaries);
    store->setQuery(QStringLiteral("قوله"));
    awaitTask(store->search());
    ASSERT_FALSE(store->bookHits().isEmpty());
    shoot(QStringLiteral("commentaries"));
}

TEST_F(HomeScreenshotsTest, MeaningUnavailable)
{
    library->failures.insert(QStringLiteral("meaning"), std::make_exception_ptr(MeaningSearchError::consentRequired()));
    store->setScope(SearchScope::meaning);
    store->setQuery(QStringLiteral("الطهارة بالماء"));
    awaitTask(store->search());
    ASSERT_TRUE(store->meaningIssue().has_value());
    shoot(QStringLiteral("meaning"));
}

TEST_F(HomeScreenshotsTest, NoResults)
{
    store->setQuery(QStringLiteral("زكاة"));
    awaitTask(store->search());
    ASSERT_TRUE(store->results().isEmpty());
    shoot(QStringLiteral("no-results"));
}

TEST_F(HomeScreenshotsTest, AfterAppearanceSwitch)
{
    store->setQuery(QStringLiteral("الصلاة"));
    awaitTask(store->search());
    const QList<Screenshot> shots = shoot(QStringLiteral("after-appearance-switch"), ShotAppearance::switchedWhileShown);
    for (const Screenshot& shot : shots) {
        // The page's ground is of the appearance switched to; the field's text is measured in the home tests.
        EXPECT_EQ(AppAppearances::isDark(QPalette(shot.image.pixelColor(4, shot.image.height() - 4))), shot.dark)
            << shot.suffix().toStdString();
    }
}

TEST_F(HomeScreenshotsTest, APastePastTheBounds)
{
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("home-search-limit"), [&] {
        store->setQuery(QString());
        HomeView::Options options;
        options.delays = {std::chrono::hours(1), std::chrono::hours(1)};
        auto home = std::make_unique<HomeView>(*store, options);
        QGuiApplication::clipboard()->setText(QStringLiteral("الماءُ طهورٌ ").repeated(100));
        home->field()->paste();
        return home;
    }, QSize(820, 560));
    for (const Screenshot& shot : shots)
        EXPECT_TRUE(hasRedInk(shot.image)) << shot.suffix().toStdString();
}
