/*
 * Takes pictures of the main window and the welcome sheet and samples single pixels to see that
 * the layout mirrors and the colours follow the appearance. Each test fills a store, hands
 * takeScreenshots a function that builds the widget, and then looks through the returned shots.
 * The checks count on the order of the shots: index 0 is left to right and index 2 is its mirrored
 * counterpart.
 */
#include "AppTest.h"

#include "app/ChapterView.h"
#include "app/MainWindow.h"
#include "app/WelcomeSheet.h"
#include "state/AnnotationStore.h"
#include "support/widgets/Screenshots.h"
#include "support/widgets/ShotPlaces.h"

#include <QPushButton>

using AppScreenshotsTest = AppTest;

TEST_F(AppScreenshotsTest, MainWindowWithEverySidebarSectionAndAChapterOpen)
{
    std::unique_ptr<StudyStore> store = startedStore();
    // The store is filled before a window exists: two searches in different scopes, two opened
    // passages, two saved ones, a note and a highlight give the sidebar its rows.
    store->setQuery(QStringLiteral("الماء المطلق"));
    store->recordSearch();
    store->setScope(SearchScope::commentaries);
    store->setQuery(QStringLiteral("السواك"));
    store->recordSearch();
    awaitTask(store->open(library->matn[0]));
    awaitTask(store->open(library->matn[1]));
    store->toggleSaved(library->matn[1]);
    store->toggleSaved(library->matn[2]);
    store->annotations()->addNote(AnnotationTarget{QStringLiteral("passage"), 1}, 1, TextRange{0, 7},
                                  QStringLiteral("الطهارة"), QStringLiteral("شرط الصحة لا شرط الوجوب"), TextPlace{});
    store->annotations()->highlight(TextRange{0, 5}, QStringLiteral("والماء"), library->matn[1].text,
                                    AnnotationTarget{QStringLiteral("passage"), 2}, 2, TextPlace{});
    // Set after the passages were opened, so that the chapter is the screen in front when the
    // window is built.
    store->setPath({Route::chapter(library->chapterList[0])});
    settle();

    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("main-window"), [&] {
        // Shown here already, so that the chapter has loaded its rows and ended
        // its centring pause before the picture is taken.
        auto window = std::make_unique<MainWindow>(*store);
        showForShot(*window, QSize(1000, 640));
        const auto* chapter = window->findChild<ChapterView*>();
        waitFor([&] { return chapter && chapter->model()->rowCount() > 0 && !chapter->centringPending(); });
        return window;
    }, QSize(1000, 640));
    // Fatal when it fails, because shots are picked by index below.
    ASSERT_EQ(shots.size(), 4);
    // Samples 12 pixels above the bottom edge, where bare background is expected rather than text.
    const auto at = [](const Screenshot& shot, int x) { return shot.image.pixelColor(x, shot.image.height() - 12); };
    for (const Screenshot& shot : shots) {
        const int width = shot.image.width();
        // The sidebar (window colour) on the leading side, the chapter (base colour) beside it.
        const QColor sidebar = at(shot, shot.language == AppLanguage::english ? 20 : width - 20);
        const QColor chapter = at(shot, shot.language == AppLanguage::english ? width - 20 : 20);
        EXPECT_NE(sidebar, chapter) << shot.suffix().toStdString();
        // A palette built from the one sampled colour lets isDark() judge that colour by the
        // application's own rule.
        EXPECT_EQ(AppAppearances::isDark(QPalette(sidebar)), shot.dark) << shot.suffix().toStdString();
    }
    // The same spot counted from the leading edge: x = 20 in the first shot, 20 from the right in
    // the third. Equal colours mean the sidebar changed sides and nothing else.
    EXPECT_EQ(at(shots[0], 20), at(shots[2], shots[2].image.width() - 20));
}

TEST_F(AppScreenshotsTest, LanguageChoiceAndTourPageTwo)
{
    // With no language chosen yet, the sheet opens on the language choice; once one is set below,
    // a new sheet opens on the tour.
    std::unique_ptr<StudyStore> store = makeStore(std::nullopt);
    const QList<Screenshot> choice = takeScreenshots(QStringLiteral("welcome"), [&] {
        return std::make_unique<WelcomeSheet>(*store, nullptr);
    });
    for (const Screenshot& shot : choice) {
        EXPECT_EQ(shot.image.size(), QSize(520, 440));
        EXPECT_EQ(AppAppearances::isDark(QPalette(shot.image.pixelColor(4, 4))), shot.dark);
    }

    store->setLanguage(AppLanguage::english);
    const QList<Screenshot> tour = takeScreenshots(QStringLiteral("tour"), [&] {
        auto sheet = std::make_unique<WelcomeSheet>(*store, nullptr);
        // One click on the button leads from the tour's first page to its second.
        sheet->findChild<QPushButton*>(QStringLiteral("tutorialNext"))->click();
        return sheet;
    });
    // The buttons' row mirrors: Continue sits on the trailing side.
    // Where the first thing other than the background is met, from one side.
    const auto firstMark = [](const QImage& image, int y, bool fromLeft) {
        // The colour at the edge where the scan starts serves as the background. From the right in
        // a picture 520 wide, step 0 is x = 519. A row of one colour gives -1.
        for (int step = 0; step < image.width(); ++step) {
            const int x = fromLeft ? step : image.width() - 1 - step;
            if (image.pixelColor(x, y) != image.pixelColor(fromLeft ? 0 : image.width() - 1, y))
                return x;
        }
        return -1;
    };
    const int row = tour[0].image.height() - 30;
    EXPECT_LT(firstMark(tour[0].image, row, true), tour[0].image.width() / 2);
    EXPECT_GT(firstMark(tour[2].image, row, false), tour[2].image.width() / 2);
}
