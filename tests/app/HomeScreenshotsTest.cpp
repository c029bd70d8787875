/*
 * Takes pictures of the home screen in its various states and checks them by their pixels, since a
 * widget can report being visible and still draw nothing readable. Each test first brings the
 * store into a state, waiting for any search to finish, and then has the pictures taken, in most
 * cases through shoot(). The pictures come in fours, covering both languages and the light and
 * dark appearance. Where the layout matters, shoot() also records the rectangles of the named
 * parts, and the picture and the rectangles with the same index belong together.
 */
#include "AppTest.h"

#include "app/HomeView.h"
#include "app/SearchField.h"
#include "library/MeaningSearchError.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"
#include "support/widgets/ShotPlaces.h"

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
        // Each unit takes the title of the source it belongs to, before the store is started; a
        // unit whose source is not in the list keeps its own.
        for (Commentary& unit : library->allUnits) {
            for (const BookSource& source : library->sourceList)
                if (source.id == unit.sourceID)
                    unit.title = source.title;
        }
        store = startedStore();
    }

    // The home screen over the store as it is; no search runs while the shots
    // are taken. Each is shown with its content settled and its rows all made
    // first; where its named parts lie, in each shot in its order, goes to places.
    QList<Screenshot> shoot(const QString& name, ShotAppearance appearance = ShotAppearance::builtIn,
                            QList<QHash<QString, QRect>>* places = nullptr)
    {
        return takeScreenshots(QStringLiteral("home-") + name, [&] {
            HomeView::Options options;
            // The delays before a search are an hour long, so none comes due while the pictures
            // are taken and the store stays as the test left it.
            options.delays = {std::chrono::hours(1), std::chrono::hours(1)};
            auto home = std::make_unique<HomeView>(*store, options);
            showForShot(*home, QSize(820, 560));
            // Both conditions are needed: the results may be known while some of their rows have
            // still to be made, and their rectangles would be missing.
            waitFor([&] { return home->shown() != HomeContent::State::loading && !home->rowsPending(); });
            // Appended once for each screen built, which keeps the list in step with the pictures.
            if (places)
                places->append(namedPlaces(*home));
            return home;
        }, QSize(820, 560), appearance);
    }

    // Each part drawn, its ink centred across the screen, one under the other
    // in the order given, on the ground of the shot's appearance.
    static void expectCentredMessage(const QList<Screenshot>& shots, const QStringList& parts,
                                     const QList<QHash<QString, QRect>>& places)
    {
        ASSERT_EQ(shots.size(), 4);
        // Checked before the loop, which uses one index for both lists.
        ASSERT_EQ(places.size(), 4);
        for (qsizetype i = 0; i < shots.size(); ++i) {
            const Screenshot& shot = shots[i];
            // A pixel near the bottom left corner, taken as the background: in a picture 560 high
            // it is the one at 4, 556.
            const QColor ground = shot.image.pixelColor(4, shot.image.height() - 4);
            EXPECT_EQ(AppAppearances::isDark(QPalette(ground)), shot.dark) << shot.suffix().toStdString();
            // Below any valid row, so a first part that starts at row 0 still passes.
            int above = -1;
            for (const QString& part : parts) {
                const std::string where = shot.suffix().toStdString() + " " + part.toStdString();
                ASSERT_TRUE(places[i].contains(part)) << where << " is not shown";
                const QRect place = places[i].value(part);
                const auto ink = inkColumns(shot.image, place, ground);
                ASSERT_TRUE(ink.has_value()) << where << ": nothing to be seen";
                // Measured on the ink and not on the rectangle, which may be wider than its text.
                // In a picture 820 wide the middle is 410; ink from column 300 to 524 has its
                // middle at 412, within the 12 allowed.
                EXPECT_NEAR((ink->first + ink->second) / 2, shot.image.width() / 2, 12) << where << ": not centred";
                EXPECT_GT(place.top(), above) << where << ": not under the part before";
                // QRect::bottom() is the last row inside the rectangle: after a part covering rows
                // 100 to 139, the next must start at 140 or lower.
                above = place.bottom();
            }
        }
    }

    // Where the first mark other than the background is met on a row, from one side.
    static int firstMark(const QImage& image, int y, bool fromLeft)
    {
        // The background is whatever colour the row has at the edge where the search starts, so
        // this works in either appearance. A row of one colour gives -1.
        const QColor background = image.pixelColor(fromLeft ? 0 : image.width() - 1, y);
        for (int step = 0; step < image.width(); ++step) {
            // From the right, a picture 820 wide is searched from column 819 down to 0.
            const int x = fromLeft ? step : image.width() - 1 - step;
            if (image.pixelColor(x, y) != background)
                return x;
        }
        return -1;
    }

    void TearDown() override
    {
        // The store goes first, while what the base class set up still stands.
        store.reset();
        AppTest::TearDown();
    }
};

} // namespace

TEST_F(HomeScreenshotsTest, Library)
{
    awaitTask(store->open(library->matn[1]));
    // Emptying the path leaves the passage just opened, so the home screen is pictured after some
    // reading.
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
    // The search starts at the right edge here, so a first mark in the left half means that the
    // right half of this row is empty.
    EXPECT_LT(firstMark(shots[2].image, 18, false), shots[2].image.width() / 2);
}

TEST_F(HomeScreenshotsTest, CommentaryResults)
{
    // Replaced before the search runs, so that the search meets this text; it contains the word
    // looked for.
    library->allUnits[2].text = QStringLiteral(
        "قال الشارح رحمه الله تعالى في بيان أحكام الطهارة إن الماء المطلق هو الباقي على أصل خلقته وقوله طهور "
        "أي مطهر لغيره وهذا مذهب الجمهور من الفقهاء وقد خالف فيه بعضهم فقالوا إن الطهور بمعنى الطاهر");
    store->setScope(SearchScope::commentaries);
    store->setQuery(QStringLiteral("قوله"));
    awaitTask(store->search());
    // Without hits the loop over the rows below would check nothing and still pass.
    ASSERT_FALSE(store->bookHits().isEmpty());
    QList<QHash<QString, QRect>> places;
    const QList<Screenshot> shots = shoot(QStringLiteral("commentaries"), ShotAppearance::builtIn, &places);
    ASSERT_EQ(places.size(), 4);
    for (qsizetype i = 0; i < shots.size(); ++i) {
        const Screenshot& shot = shots[i];
        const std::string where = shot.suffix().toStdString();
        const QColor ground = shot.image.pixelColor(4, shot.image.height() - 4);
        EXPECT_EQ(AppAppearances::isDark(QPalette(ground)), shot.dark) << where;
        // The section's title on the leading side.
        const auto title = inkColumns(shot.image, places[i].value(QStringLiteral("resultsTitle")), ground);
        // The ink is read through the optional below, so a title that was not drawn has to end the
        // test here.
        ASSERT_TRUE(title.has_value()) << where << ": no section title";
        // Arabic runs from the right, so the title's first inked column must lie past the middle;
        // in English its last one must lie before it.
        if (shot.language == AppLanguage::arabic)
            EXPECT_GT(title->first, shot.image.width() / 2) << where;
        else
            EXPECT_LT(title->second, shot.image.width() / 2) << where;
        // Every hit a row of its own, one under the other, each with its text.
        int above = places[i].value(QStringLiteral("resultsTitle")).bottom();
        for (const BookHit& hit : store->bookHits()) {
            // A name that was not recorded gives an empty rectangle, which the next line catches.
            const QRect row = places[i].value(QStringLiteral("hit-%1").arg(hit.id()));
            ASSERT_FALSE(row.isEmpty()) << where << ": no row for hit " << hit.id();
            EXPECT_GT(row.top(), above) << where << ": hit " << hit.id() << " is not under the one before";
            // A long list runs on below the picture. A row that starts at 600 in a picture 560
            // high has a place, so its order is checked, but it has no pixels to look at.
            if (row.top() < shot.image.height()) {
                EXPECT_TRUE(inkColumns(shot.image, row, ground).has_value()) << where << ": hit " << hit.id();
            }
            above = row.bottom();
        }
    }
}

TEST_F(HomeScreenshotsTest, MeaningUnavailable)
{
    // Makes the meaning search fail for want of consent; the store keeps the failure as its
    // meaningIssue(), which the screen then explains.
    library->failures.insert(QStringLiteral("meaning"), std::make_exception_ptr(MeaningSearchError::consentRequired()));
    store->setScope(SearchScope::meaning);
    store->setQuery(QStringLiteral("الطهارة بالماء"));
    awaitTask(store->search());
    ASSERT_TRUE(store->meaningIssue().has_value());
    const QStringList parts{QStringLiteral("unavailableSymbol"), QStringLiteral("unavailableTitle"),
                            QStringLiteral("unavailableDescription"), QStringLiteral("openSettings")};
    QList<QHash<QString, QRect>> places;
    // The places are passed by reference and filled by shoot(), which has finished before the
    // checks start, in whatever order the arguments are evaluated.
    expectCentredMessage(shoot(QStringLiteral("meaning"), ShotAppearance::builtIn, &places), parts, places);
}

TEST_F(HomeScreenshotsTest, NoResults)
{
    store->setQuery(QStringLiteral("زكاة"));
    awaitTask(store->search());
    ASSERT_TRUE(store->results().isEmpty());
    // The same message layout as for a failed meaning search, but without the button that opens
    // the settings, as there is nothing to set.
    const QStringList parts{QStringLiteral("unavailableSymbol"), QStringLiteral("unavailableTitle"),
                            QStringLiteral("unavailableDescription")};
    QList<QHash<QString, QRect>> places;
    expectCentredMessage(shoot(QStringLiteral("no-results"), ShotAppearance::builtIn, &places), parts, places);
}

TEST_F(HomeScreenshotsTest, AfterAppearanceSwitch)
{
    store->setQuery(QStringLiteral("الصلاة"));
    awaitTask(store->search());
    // Here the appearance changes while the screen is already shown, so a colour kept from before
    // the change would show up in the ground.
    const QList<Screenshot> shots = shoot(QStringLiteral("after-appearance-switch"), ShotAppearance::switchedWhileShown);
    for (const Screenshot& shot : shots) {
        // The page's ground is of the appearance switched to; the field's text is measured in the home tests.
        EXPECT_EQ(AppAppearances::isDark(QPalette(shot.image.pixelColor(4, shot.image.height() - 4))), shot.dark)
            << shot.suffix().toStdString();
    }
}

TEST_F(HomeScreenshotsTest, APastePastTheBounds)
{
    // Does not go through shoot(), because the paste has to happen in each new screen before its
    // picture is taken.
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("home-search-limit"), [&] {
        // All the screens share one store, so the text pasted for one picture would otherwise
        // still be the query when the next screen is built.
        store->setQuery(QString());
        HomeView::Options options;
        options.delays = {std::chrono::hours(1), std::chrono::hours(1)};
        auto home = std::make_unique<HomeView>(*store, options);
        // The phrase has 13 characters with its marks and spaces, so 1,300 are pasted.
        QGuiApplication::clipboard()->setText(QStringLiteral("الماءُ طهورٌ ").repeated(100));
        home->field()->paste();
        return home;
    }, QSize(820, 560));
    // Red is looked for anywhere in the picture, as the sign that the screen reports the limit.
    for (const Screenshot& shot : shots)
        EXPECT_TRUE(hasRedInk(shot.image)) << shot.suffix().toStdString();
}
