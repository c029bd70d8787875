/*
 * Drives the home page with key, mouse and clipboard events on top of a store and a fake library,
 * then checks both the store's state and what the page shows. The path under test runs from the
 * search field through the runner's delay to a library call, and from the store's lists back to
 * the rows on the page. Tests steer it by choosing delays of milliseconds or an hour, by holding
 * named library calls until they are released, and by writing results straight into the store.
 * Because the store outlives a page, query, scope and results carry over whenever a test shows a
 * new page. Assertions about pending work depend on whether the event loop has run since the last
 * action, so the places of the waits matter.
 */
#include "AppTest.h"

#include "app/ContentView.h"
#include "app/DictionarySheet.h"
#include "app/HomeView.h"
#include "app/MainWindow.h"
#include "app/NavigationStack.h"
#include "app/SearchField.h"
#include "library/MeaningSearchError.h"
#include "state/AppAppearance.h"
#include "screens/WordStudyView.h"
#include "views/AppearanceMenu.h"
#include "views/ArabicLabel.h"
#include "views/LimitNotice.h"
#include "views/PassageRow.h"
#include "views/RelabelHost.h"
#include "support/KeptLog.h"
#include "support/widgets/Readability.h"
#include "support/widgets/Screenshots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The first delay belongs to the matn scope and the second to the meaning scope, as the cases of
// the first test show by pairing each scope with its slot.
constexpr auto wordsDelay = 40ms;
constexpr auto meaningDelay = 160ms;
constexpr SearchRunner::Delays shortDelays{wordsDelay, meaningDelay};
// Long enough that no machine, however loaded, ends the wait while a test looks.
constexpr std::chrono::milliseconds held = 1h;

// Holds one store and the page built on it. The store is declared first so that even plain member
// destruction would remove the page before the store it was given.
class HomeViewTest : public AppTest {
protected:
    std::unique_ptr<StudyStore> store;
    std::unique_ptr<HomeView> home;
    // Counts across pages: the callback of a later page in the same test adds to the same number.
    int settingsOpened = 0;

    void SetUp() override
    {
        store = startedStore();
        // Starting the store may already have asked the library for things. Emptying the log
        // leaves just the calls that the test itself causes.
        library->calls.clear();
    }

    // Builds a page on the current store, at a fixed size so that layout checks are repeatable. A
    // second call replaces the page but not the store, so the new page has to take up the query,
    // scope and lists already there.
    HomeView& show(bool withSettings = true, SearchRunner::Delays delays = shortDelays)
    {
        HomeView::Options options;
        options.delays = delays;
        // Without settings the callback is left unset, which lets a test check that the page copes
        // with having nothing to call.
        if (withSettings)
            options.openSettings = [this] { ++settingsOpened; };
        // The new page is constructed before the assignment destroys the old one, so for a moment
        // two pages share the store.
        home = std::make_unique<HomeView>(*store, options);
        home->resize(800, 600);
        home->show();
        settle();
        return *home;
    }

    // Types the text into the field, a keystroke at a time (QTest's own
    // keystrokes carry Latin-1 only).
    void type(const QString& text)
    {
        for (const QChar character : text) {
            // The key code is 0, so the character travels in the event's text alone. The event
            // goes straight to the field whether or not it has the focus, and sendEvent returns
            // without turning the event loop, so no timer can fire between two keystrokes.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(home->field(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(home->field(), &release);
        }
    }

    QStringList searches() const
    {
        // The log also holds calls that are not searches. The anchor and the opening bracket match
        // whole call names, so a longer name that merely begins with one of these is left out.
        return library->calls.filter(QRegularExpression(QStringLiteral("^(searchMatnResult|searchBooks|meaning)\\(")));
    }

    // Waits out the debounce and the search it starts.
    void searched()
    {
        // Both conditions are needed. During the debounce the store may not be searching yet, and
        // once the debounce ends the answer may still be on its way.
        waitFor([&] { return !home->runner()->isWaiting() && !store->searching(); });
        settle();
    }

    // The title of the empty view shown (the meaning panel has one too).
    QLabel* unavailableTitle() const
    {
        for (QLabel* label : home->findChildren<QLabel*>(QStringLiteral("unavailableTitle")))
            if (label->isVisible())
                return label;
        // Null means that no such title is visible, so callers assert on the pointer before they
        // read its text.
        return nullptr;
    }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        // Looks through the whole tree below the page and gives null when no child has both the
        // name and the type. Tests use the null to prove that a row is absent.
        return home->findChild<T*>(name);
    }

    void TearDown() override
    {
        // The page goes first because it was built on the store, and both go before the base
        // fixture takes down what it provides to them.
        home.reset();
        store.reset();
        AppTest::TearDown();
    }
};

} // namespace

// Each case makes its own scope's wait short and the other scope's an hour:
// the search runs only when the scope waits its own.
TEST_F(HomeViewTest, QuickEditsMakeOneSearchAfterTheWaitOfTheirScope)
{
    struct Case {
        SearchScope scope;
        SearchRunner::Delays delays;
        QString search;
    };
    const QList<Case> cases{
        {SearchScope::matn, {wordsDelay, held}, QStringLiteral("searchMatnResult(طهو,150,false)")},
        {SearchScope::meaning, {held, wordsDelay}, QStringLiteral("meaning(طهو,40)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        // The query is emptied before the page is shown, so that text left by the previous case is
        // not searched under the new scope.
        store->setQuery(QString());
        store->setScope(c.scope);
        show(true, c.delays);
        // Lets any search that showing the page sets off finish. The log is cleared and the spy
        // attached after it, so that the counts below belong to the typing.
        searched();
        library->calls.clear();
        QSignalSpy runs(home->runner(), &SearchRunner::started);
        type(QStringLiteral("طهو"));
        // Three characters have been sent with no turn of the event loop, so a count above 0 would
        // mean that a keystroke searched at once instead of waiting.
        EXPECT_EQ(runs.count(), 0);
        EXPECT_TRUE(home->runner()->isWaiting());
        searched();
        // Three edits, one run: each keystroke has to restart or join the wait rather than queue a
        // search of its own.
        EXPECT_EQ(runs.count(), 1);
        EXPECT_EQ(searches(), QStringList{c.search});
    }
}

TEST_F(HomeViewTest, EachChangeOfScopeExactOrLoadingSearchesOnceAndAnEmptyQueryStillReachesTheStore)
{
    show();
    store->setQuery(QStringLiteral("الصلاة"));
    searched();
    // Attached after the first search has ended, so the setup does not count towards the expected
    // runs.
    QSignalSpy runs(home->runner(), &SearchRunner::started);
    // The changes build on one another, and clearing comes last because the others need a query in
    // place. Loading is switched on and off within one step, and the pair must cost a single
    // search.
    const QList<std::function<void()>> changes{
        [&] { home->segment(SearchScope::commentaries)->click(); },
        [&] { home->exactToggle()->click(); },
        [&] { store->setLoading(true); store->setLoading(false); },
        [&] { home->clearButton()->click(); },
    };
    int expected = 0;
    for (const auto& change : changes) {
        change();
        searched();
        // Checked after every step rather than at the end, so a change that searches twice cannot
        // make up for one that does not search.
        EXPECT_EQ(runs.count(), ++expected);
    }
    EXPECT_TRUE(store->exactSearch());
    // By now the first change has chosen the commentaries and the second has turned exact on,
    // which is why the logged call goes to the books and ends in true.
    EXPECT_TRUE(library->calls.contains(QStringLiteral("searchBooks(الصلاة,all,100,true)")));
    // The empty query emptied the lists.
    EXPECT_TRUE(store->results().isEmpty());
    EXPECT_TRUE(store->bookHits().isEmpty());
}

TEST_F(HomeViewTest, ASupersededSearchIsCancelledAndNeverShown)
{
    show();
    // Calls of this name stay pending until released, which lets the test decide the order in
    // which the two answers arrive.
    library->held = {QStringLiteral("searchBooks")};
    store->setScope(SearchScope::commentaries);
    type(QStringLiteral("قوله"));
    // The first search must be in flight before more is typed. Otherwise the debounce would merge
    // both edits into one search and nothing would be superseded.
    waitFor([&] { return library->pending().size() == 1; });
    type(QStringLiteral(" في"));
    waitFor([&] { return library->pending().size() == 2; });

    // The comma marks the end of the query, so this picks the call for the first word and not the
    // one for the longer text.
    library->release(QStringLiteral("searchBooks(قوله,"));
    settle();
    EXPECT_EQ(library->cancelledCalls, QStringList{QStringLiteral("searchBooks(قوله,all,100,false)")});
    // The older answer has arrived, yet the list stays empty and the store still counts as
    // searching, because the newer call has not been answered.
    EXPECT_TRUE(store->bookHits().isEmpty());
    EXPECT_TRUE(store->searching());
    EXPECT_EQ(home->shown(), HomeContent::State::pending);

    library->release(QStringLiteral("searchBooks(قوله في"));
    settle();
    EXPECT_EQ(store->bookHits().size(), library->allUnits.size());
    EXPECT_EQ(home->shown(), HomeContent::State::results);
    EXPECT_EQ(home->rows().size(), library->allUnits.size());
}

TEST_F(HomeViewTest, PushingTheReaderMidSearchDropsTheResult)
{
    // The page under test here is the root of the window's own stack. The fixture's page stays
    // null, so type() and searched(), which go through it, cannot be used in this test.
    MainWindow window(*store);
    window.show();
    settle();
    auto* root = qobject_cast<HomeView*>(window.content()->stack()->rootPage());
    ASSERT_NE(root, nullptr);
    library->held = {QStringLiteral("searchMatnResult")};
    store->setQuery(QStringLiteral("الصلاة"));
    // Waits until the call is in flight, so that the push below interrupts a running search and
    // not merely a debounce.
    waitFor([&] { return library->pending().size() == 1; });

    store->setPath({Route::reader()});
    settle();
    // The answer comes while the reader covers the page. It has to be dropped, since a page that
    // is not on top must not change the results.
    library->releaseAll();
    settle();
    EXPECT_TRUE(store->results().isEmpty());
    EXPECT_FALSE(root->runner()->isActive());

    // Back home, the query is searched again.
    library->held.clear();
    // The query has not changed, so returning to the page is by itself what has to start the new
    // search.
    store->setPath({});
    waitFor([&] { return !store->results().isEmpty(); });
}

TEST_F(HomeViewTest, AQueryOfOnlyPunctuationShowsTheLibraryAndTheClearButton)
{
    // With an hour for both scopes no search can run, so what is seen below comes from the typing
    // alone.
    show(true, {held, held});
    EXPECT_EQ(home->shown(), HomeContent::State::library);
    type(QStringLiteral("،،"));
    settle();
    // The field is not empty, but its text holds nothing to search for. The page therefore stays
    // on the library, while the clear button still offers to remove the marks.
    EXPECT_EQ(home->shown(), HomeContent::State::library);
    EXPECT_TRUE(home->clearButton()->isVisible());
    EXPECT_FALSE(home->options()->isVisible());
    EXPECT_FALSE(home->busyIndicator()->isVisible());

    // Typing shows the busy indicator at once and a blank content area.
    type(QStringLiteral("ماء"));
    settle();
    EXPECT_TRUE(home->busyIndicator()->isVisible());
    EXPECT_FALSE(home->clearButton()->isVisible());
    EXPECT_EQ(home->shown(), HomeContent::State::pending);
    EXPECT_TRUE(home->options()->isVisible());
    // The new delays have to apply to the wait already under way. If that wait kept its hour,
    // searched() would have nothing to end on.
    home->runner()->setDelays(shortDelays);
    searched();
    EXPECT_EQ(home->shown(), HomeContent::State::noResults);
    ASSERT_NE(unavailableTitle(), nullptr);
    // The marks typed first are still part of the query. U+2068 and U+2069 isolate it, so
    // right-to-left text does not reorder the quotation marks and English words around it.
    EXPECT_EQ(unavailableTitle()->text(), QStringLiteral("No Results for “\u2068،،ماء\u2069”"));
}

TEST_F(HomeViewTest, ReturnActsOnTheResultsShownAndOnlyWithAQuery)
{
    show();
    const QList<BookHit> hits{BookHit{library->allUnits[0], {1}}, BookHit{library->allUnits[1], {1}}};
    struct Case {
        const char* name;
        QString query;
        QList<Passage> passages;
        QList<BookHit> hits;
        QList<Route> path;
        bool records;
    };
    // Passages win when both lists are filled, and hits are opened when there are no passages. In
    // the last case both lists are filled as well, yet a query of marks alone must open nothing
    // and record nothing.
    const QList<Case> cases{
        {"passages", QStringLiteral("الماء"), {library->matn[1], library->matn[0]}, hits, {Route::reader()}, true},
        {"hits only", QStringLiteral("قوله"), {}, hits, {Route::page(hits[0])}, true},
        {"neither", QStringLiteral("قوله"), {}, {}, {}, false},
        {"marks only", QStringLiteral("،"), {library->matn[1]}, hits, {}, false},
    };
    for (const Case& c : cases) {
        // The previous case may have left the reader or a page on top, so each case starts from
        // home again.
        store->setPath({});
        settle();
        // The lists as set here, which no search of the query may replace first on a slow machine.
        home->runner()->setActive(false);
        // Emptied for each case, so the count afterwards is 1 if Return recorded the search and 0
        // if it did not.
        store->setRecentSearches({});
        store->setQuery(c.query);
        store->setResults(c.passages);
        store->setBookHits(c.hits);
        settle();
        QTest::keyClick(home->field(), Qt::Key_Return);
        settle();
        EXPECT_EQ(store->path(), c.path) << c.name;
        EXPECT_EQ(store->recentSearches().size(), c.records ? 1 : 0) << c.name;
        // The name is a C string. Comparing through std::string compares the characters, where
        // comparing two pointers would compare addresses.
        if (c.name == std::string("passages")) {
            // The case lists matn[1] before matn[0], so this tells the first result shown apart
            // from the first passage of the library.
            EXPECT_EQ(store->passage(), library->matn[1]);
        }
        // The field can hold several lines, so Return has to be taken as a command and must leave
        // the text as it was.
        EXPECT_EQ(home->field()->toPlainText(), c.query) << "Return breaks no line";
    }
}

// A result or library row with the focus opens with Return or Enter, as a
// click opens it: that row, not the first result.
TEST_F(HomeViewTest, ReturnOrEnterOpensTheFocusedRow)
{
    show();
    // With the runner off, the lists written below stay in place whatever the query is.
    home->runner()->setActive(false);
    const QList<BookHit> hits{BookHit{library->allUnits[0], {1}}, BookHit{library->allUnits[1], {1}}};
    const Chapter chapter = library->chapterList[0];
    struct Case {
        const char* name;
        SearchScope scope;
        QString query;
        QString row;
        Qt::Key key;
        QList<Route> path;
    };
    // The order matters. The row for continuing to read exists only once a passage is open, and
    // the first case opens one. The first two cases aim at the second row of their lists, so
    // opening the first result instead would give a different passage or page.
    const Case cases[] = {
        {"second passage", SearchScope::matn, QStringLiteral("الماء"),
         QStringLiteral("passage-%1").arg(library->matn[1].id), Qt::Key_Return, {Route::reader()}},
        {"second hit", SearchScope::commentaries, QStringLiteral("قوله"), QStringLiteral("hit-%1").arg(hits[1].id()),
         Qt::Key_Enter, {Route::page(hits[1])}},
        {"chapter", SearchScope::matn, QString(), QStringLiteral("chapter-%1").arg(chapter.id), Qt::Key_Return,
         {Route::chapter(chapter)}},
        {"continue reading", SearchScope::matn, QString(), QStringLiteral("continueReading"), Qt::Key_Enter,
         {Route::reader()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->setPath({});
        store->setScope(c.scope);
        store->setQuery(c.query);
        // Both lists are filled in every case, including those with an empty query, where the page
        // must show the library rows in spite of them.
        store->setResults({library->matn[0], library->matn[1]});
        store->setBookHits(hits);
        settle();
        QWidget* row = find(c.row);
        ASSERT_NE(row, nullptr);
        row->setFocus(Qt::TabFocusReason);
        // Checked first, since a row that did not take the focus would make the key press prove
        // nothing about focused rows.
        ASSERT_TRUE(row->hasFocus());
        QTest::keyClick(row, c.key);
        // The path may change some time after the key press, so the test waits for it instead of
        // reading it at once.
        waitFor([&] { return !store->path().isEmpty(); });
        EXPECT_EQ(store->path(), c.path);
    }
    // The first case opened this passage. Neither the chapter nor continuing to read may have put
    // another in its place.
    EXPECT_EQ(store->passage(), library->matn[1]);
}

TEST_F(HomeViewTest, AfterClearSearchReturnOpensNothing)
{
    show();
    type(QStringLiteral("الماء"));
    searched();
    ASSERT_EQ(store->results().size(), 1);
    home->clearButton()->click();
    // Before the next search has emptied the lists.
    EXPECT_EQ(store->results().size(), 1);
    EXPECT_EQ(home->focusWidget(), home->field());
    // Sent with no wait after the click, while the old result is still in the list. Return
    // therefore has to go by the empty query, since going by the list would open a passage.
    QTest::keyClick(home->field(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(store->path().isEmpty());
    EXPECT_FALSE(store->passage().has_value());
    EXPECT_TRUE(store->recentSearches().isEmpty());
}

TEST_F(HomeViewTest, ScopeSegmentsFollowTheMeaningIndexAndExactStaysInForceWhileHidden)
{
    show();
    type(QStringLiteral("الصلاة"));
    settle();
    EXPECT_NE(home->segment(SearchScope::commentaries), nullptr);
    // No segment exists for the meaning scope until its index file is found, as the rest of this
    // test shows.
    EXPECT_EQ(home->segment(SearchScope::meaning), nullptr);
    EXPECT_TRUE(home->segment(SearchScope::matn)->isChecked());

    const QByteArray shipped = qgetenv("TALVERA_SORVIK_RESOURCES");
    QTemporaryDir resources;
    // Points the resource lookup at a temporary folder, so the test can provide an index without
    // touching the real resources.
    qputenv("TALVERA_SORVIK_RESOURCES", resources.path().toUtf8());
    QFile index(resources.filePath(QStringLiteral("matn-embeddings.bin")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // Nothing is written to the file: its presence is enough for the segment to appear.
    index.close();
    // The search waits until the test has cleared the calls before it.
    show(true, {held, held});
    // The variable belongs to the whole process, so it is put back as soon as the page stands. The
    // segment must outlast this, as the page settles its scopes when it is built.
    qputenv("TALVERA_SORVIK_RESOURCES", shipped);
    ASSERT_NE(home->segment(SearchScope::meaning), nullptr);
    EXPECT_EQ(home->segment(SearchScope::meaning)->text(), QStringLiteral("Meaning"));

    // Exact is switched on before the scope that hides its toggle is chosen. The setting has to
    // survive in the store while its control is out of sight.
    home->exactToggle()->click();
    home->segment(SearchScope::meaning)->click();
    settle();
    EXPECT_FALSE(home->exactToggle()->isVisible());
    EXPECT_EQ(home->field()->placeholderText(), QStringLiteral("Describe what you are looking for"));
    EXPECT_TRUE(store->exactSearch());
    home->segment(SearchScope::matn)->click();
    settle();
    EXPECT_TRUE(home->exactToggle()->isVisible());
    EXPECT_TRUE(home->exactToggle()->isChecked());
    EXPECT_EQ(home->field()->placeholderText(), QStringLiteral("Search the matn, or paste a passage"));
    // The delays are still an hour here, so nothing can run between clearing the log and
    // shortening them. The one search that follows must carry the final true that exact adds.
    library->calls.clear();
    home->runner()->setDelays(shortDelays);
    searched();
    EXPECT_EQ(searches(), QStringList{QStringLiteral("searchMatnResult(الصلاة,150,true)")});

    // A scope with no segment checks none.
    store->setScope(SearchScope::meaning);
    show();
    for (const SearchScope scope : {SearchScope::matn, SearchScope::commentaries})
        EXPECT_FALSE(home->segment(scope)->isChecked());
}

// The scopes are one stop of the tab chain, at the chosen scope; the arrows
// choose the next one in the direction they point, whichever way the row runs,
// and the focused scope wears a ring that stands out in either appearance.
TEST_F(HomeViewTest, EveryScopeIsReachedAndChosenFromTheKeyboard)
{
    const QByteArray shipped = qgetenv("TALVERA_SORVIK_RESOURCES");
    QTemporaryDir resources;
    QFile index(resources.filePath(QStringLiteral("matn-embeddings.bin")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    // The palette is shared by the whole application, so it is kept here and put back at the end.
    const QPalette palette = QApplication::palette();
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        for (const bool dark : {false, true}) {
            const QString suffix = (language == AppLanguage::arabic ? QStringLiteral("ar-") : QStringLiteral("en-"))
                + (dark ? QStringLiteral("dark") : QStringLiteral("light"));
            SCOPED_TRACE(suffix.toStdString());
            // Language and palette are set before the page is built, so that it starts out in
            // both.
            applyInterfaceLanguage(language);
            QApplication::setPalette(dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette());
            // A round ends with the commentaries chosen, so the scope has to be reset before the
            // next one.
            store->setScope(SearchScope::matn);
            qputenv("TALVERA_SORVIK_RESOURCES", resources.path().toUtf8());
            show();
            qputenv("TALVERA_SORVIK_RESOURCES", shipped);
            home->activateWindow();
            // Without an active window the application reports no focus widget, and the keyboard
            // steps below would have nothing to act on.
            ASSERT_TRUE(QTest::qWaitForWindowActive(home.get()));
            // The options row is hidden without a searchable query, and a hidden segment cannot be
            // reached with Tab.
            type(QStringLiteral("الصلاة"));
            searched();

            home->field()->setFocus(Qt::OtherFocusReason);
            QStringList passed;
            // Twelve presses are the limit, so a chain that never reaches a scope ends in a failed
            // assertion that names the widgets passed, not in an endless loop.
            for (int presses = 0; presses < 12 && !QApplication::focusWidget()->objectName().startsWith(u"scope-");
                 ++presses) {
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                passed.append(QApplication::focusWidget()->objectName());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            ASSERT_EQ(QApplication::focusWidget(), home->segment(SearchScope::matn))
                << "Tab passed " << passed.join(u' ').toStdString();

            QAbstractButton* matn = home->segment(SearchScope::matn);
            // Taken while Tab has put the focus here. The second picture is taken once the field
            // has the focus, so the two should differ by the ring alone.
            const QImage focused = matn->grab().toImage();
            QWidget* options = find(QStringLiteral("searchOptions"));
            ASSERT_NE(options, nullptr);
            options->grab().save(screenshotPath(QStringLiteral("home-scope-focus-") + suffix + QStringLiteral(".png")));
            home->field()->setFocus(Qt::OtherFocusReason);
            const QImage unfocused = matn->grab().toImage();
            // Counts the pixels whose lightness changes by more than 60, and asks for more of them
            // than the image is wide. In an image of 60 by 24, an outline one pixel thick has 2 ×
            // 60 + 2 × 22 = 164 and passes, while a single line along one edge has 60 and fails.
            int ring = 0;
            for (int y = 0; y < focused.height(); ++y)
                for (int x = 0; x < focused.width(); ++x)
                    ring += std::abs(focused.pixelColor(x, y).lightness() - unfocused.pixelColor(x, y).lightness()) > 60;
            EXPECT_GT(ring, focused.width()) << "the focus ring shows";

            // In Arabic the row runs from right to left, so the next scope lies to the left.
            const Qt::Key forward = language == AppLanguage::arabic ? Qt::Key_Left : Qt::Key_Right;
            const Qt::Key backward = language == AppLanguage::arabic ? Qt::Key_Right : Qt::Key_Left;
            matn->setFocus(Qt::TabFocusReason);
            struct Step {
                Qt::Key key;
                SearchScope chosen;
            };
            // The third and the last step press on past an end and expect the scope to stay: the
            // arrows do not wrap around.
            const Step steps[] = {
                {forward, SearchScope::commentaries},  {forward, SearchScope::meaning},
                {forward, SearchScope::meaning},       {backward, SearchScope::commentaries},
                {backward, SearchScope::matn},          {backward, SearchScope::matn},
            };
            for (const Step& step : steps) {
                // The key goes to whichever widget has the focus, so a step works only if the step
                // before moved the focus along with the choice.
                QTest::keyClick(QApplication::focusWidget(), step.key);
                settle();
                EXPECT_EQ(store->scope(), step.chosen);
                EXPECT_TRUE(home->segment(step.chosen)->isChecked());
                EXPECT_EQ(QApplication::focusWidget(), home->segment(step.chosen));
            }
            // Commentaries chosen: Tab from the field comes to it.
            QTest::keyClick(QApplication::focusWidget(), forward);
            // The last step left the matn chosen, so the one press forward has moved to the
            // commentaries. Tab must now stop there, which shows that the single stop follows the
            // choice and is not fixed to the first segment.
            home->field()->setFocus(Qt::OtherFocusReason);
            for (int presses = 0; presses < 12 && QApplication::focusWidget() != home->segment(SearchScope::commentaries);
                 ++presses)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), home->segment(SearchScope::commentaries));
        }
    }
    QApplication::setPalette(palette);
}

TEST_F(HomeViewTest, AHostileQueryIsShownWithinTheBoundsAndSearchedWithoutError)
{
    show();
    // Mixes tags, which a label could render as rich text, with quotes and operators, which a
    // search could read as syntax. Both have to be treated as ordinary characters.
    const QString markup = QStringLiteral("<b>الماء</b> \"x\" OR y* NEAR( -z ^w :");
    store->setQuery(markup);
    searched();
    EXPECT_FALSE(store->error().has_value());
    EXPECT_EQ(home->field()->toPlainText(), markup);
    EXPECT_EQ(home->shown(), HomeContent::State::noResults);
    QLabel* title = unavailableTitle();
    ASSERT_NE(title, nullptr);
    // Plain text makes the label show the tags as they were typed. With automatic detection they
    // could be taken for formatting.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QStringLiteral("No Results for “\u2068%1\u2069”").arg(markup));

    // A query from anywhere but the field (a search recorded before the
    // field had its bounds) keeps its allowed start: 1,000 characters.
    const QString huge = QString(QStringLiteral("الماء ")).repeated(10000 / 6 + 1).left(10000);
    store->setQuery(huge);
    searched();
    EXPECT_FALSE(store->error().has_value());
    EXPECT_EQ(store->query(), huge.left(1000));
    EXPECT_EQ(home->field()->toPlainText(), huge.left(1000));
    // A text of 1,000 characters would need more lines than the field may show, so it stops
    // growing at its maximum and leaves at least half the page for the results.
    EXPECT_EQ(home->field()->shownLines(), SearchField::maximumLines);
    EXPECT_LE(home->field()->height(), home->height() / 2);

    // A letter under thousands of marks keeps eight of them.
    const QString fatha(QChar(0x064E));
    store->setQuery(QStringLiteral("ظظظظ") + fatha.repeated(20000));
    searched();
    // The marks all follow the last of the four letters, so the bound per letter leaves 4 + 8 = 12
    // characters of the 20,004.
    EXPECT_EQ(store->query(), QStringLiteral("ظظظظ") + fatha.repeated(8));
    EXPECT_EQ(home->shown(), HomeContent::State::noResults);
    ASSERT_NE(unavailableTitle(), nullptr);
    EXPECT_EQ(unavailableTitle()->text(), QStringLiteral("No Results for “\u2068ظظظظ%1\u2069”").arg(fatha.repeated(8)));
}

// A paste past the bounds keeps its start, and the line under the field says
// why, in the interface language; a paste within them is kept as it came.
TEST_F(HomeViewTest, APastePastTheBoundsKeepsItsStartAndTheFieldSaysWhy)
{
    const QString fatha(QChar(0x064E));
    // Eleven characters.
    const QString words = QStringLiteral("الماءُ طهورٌ ");
    struct Case {
        const char* name;
        QString pasted;
        QString kept;
        QString english;
        QString arabic;
    };
    // Vowel marks do not count towards the length. The phrase has 13 characters, two of them
    // marks, so 11 count. Ninety copies give 990, and one more without its final space gives 10,
    // which makes exactly 1,000 counted characters in a string of 1,182.
    const QList<Case> cases{
        {"a text past the length", words.repeated(100), words.repeated(90) + words.chopped(1),
         QStringLiteral("Search for up to 1,000 characters."), QStringLiteral("ابحث بنص لا يتجاوز ١٠٠٠ حرف.")},
        {"a letter under 20,000 marks", QStringLiteral("ظ") + fatha.repeated(20000), QStringLiteral("ظ") + fatha.repeated(8),
         QStringLiteral("Each letter can carry up to 8 marks."), QStringLiteral("لا يحمل الحرف الواحد أكثر من ٨ علامات.")},
        {"vowelled words within the bounds", QStringLiteral("بِسْمِ اللَّهِ الرَّحْمَٰنِ"),
         QStringLiteral("بِسْمِ اللَّهِ الرَّحْمَٰنِ"), QString(), QString()},
    };
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        store->setLanguage(language);
        show();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (language == AppLanguage::arabic ? " in Arabic" : ""));
            // Empties the field first, so that a paste is measured by itself and not joined to
            // what the previous case left.
            store->setQuery(QString());
            settle();
            QGuiApplication::clipboard()->setText(c.pasted);
            home->field()->paste();
            settle();
            EXPECT_EQ(home->field()->toPlainText(), c.kept);
            EXPECT_EQ(store->query(), c.kept);
            const QString message = language == AppLanguage::arabic ? c.arabic : c.english;
            // An empty message stands for no notice at all. isVisibleTo() asks whether the line is
            // hidden within the page, whatever the state of the window around it.
            EXPECT_EQ(home->limitNotice()->isVisibleTo(home.get()), !message.isEmpty());
            if (!message.isEmpty()) {
                EXPECT_EQ(home->limitNotice()->text(), message);
            }
        }
        // An edit that fits takes the line away.
        QGuiApplication::clipboard()->setText(words.repeated(100));
        home->field()->paste();
        settle();
        ASSERT_TRUE(home->limitNotice()->isVisibleTo(home.get()));
        // Taking one character from a text that was cut to its bound is an edit that fits, so the
        // notice has to go even though the text is still long.
        QTest::keyClick(home->field(), Qt::Key_Backspace);
        settle();
        EXPECT_FALSE(home->limitNotice()->isVisibleTo(home.get()));
    }
    store->setLanguage(AppLanguage::english);
}

TEST_F(HomeViewTest, TheSearchFieldStaysReadableWhenTheAppearanceChangesWhileShown)
{
    for (const auto& [from, to] : appearanceSwitches()) {
        const std::string name = (AppAppearances::rawValue(from) + QStringLiteral("→") + AppAppearances::rawValue(to)).toStdString();
        // The page is built in the first appearance and switched while it is visible, so colours
        // fixed at construction would show up as poor contrast.
        store->setAppearance(from);
        show();
        store->setAppearance(to);
        settle();
        const FieldContrast contrast = fieldContrast(home->field());
        EXPECT_GE(contrast.text, 4.5) << name;
        // The prompt may be fainter than typed text, but it has to remain legible as well.
        EXPECT_GE(contrast.prompt, 3.0) << name;
    }
}

TEST_F(HomeViewTest, ResultRowsOpenWhatTheyShowAndRecordTheSearch)
{
    show();
    store->setScope(SearchScope::commentaries);
    type(QStringLiteral("قوله"));
    searched();
    EXPECT_EQ(home->sectionTitle(), QStringLiteral("5 Pages"));
    QWidget* hit = find(QStringLiteral("hit-102"));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->findChild<ArabicLabel*>()->text().startsWith(QStringLiteral("قوله")));
    // Clicks near the corner of the row, so the area around its text has to react too.
    QTest::mouseClick(hit, Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    ASSERT_EQ(store->path().size(), 1);
    // std::get throws if the route leads to something other than a commentary page, so this checks
    // the kind of destination as well as its id.
    EXPECT_EQ(std::get<BookHit>(store->path()[0].destination).id(), 102);
    // The newest search comes first. value(0) gives an empty entry when nothing was recorded, so a
    // failure shows as a mismatch and not as an access out of range.
    EXPECT_EQ(store->recentSearches().value(0).query, QStringLiteral("قوله"));

    store->setPath({});
    store->setScope(SearchScope::matn);
    // Saved before the search runs, so the row has to pick up the mark when it is made.
    store->toggleSaved(library->matn[2]);
    store->setQuery(QStringLiteral("صلاة"));
    searched();
    EXPECT_EQ(home->sectionTitle(), QStringLiteral("3 Passages"));
    auto* row = find<PassageRow>(QStringLiteral("passage-3"));
    ASSERT_NE(row, nullptr);
    // A result row names its chapter and keeps to two lines. It has no total, unlike the row for
    // continuing to read, which shows how many passages there are.
    EXPECT_TRUE(row->content().isSaved);
    EXPECT_FALSE(row->content().isCurrent);
    EXPECT_TRUE(row->content().showChapter);
    EXPECT_FALSE(row->content().total.has_value());
    EXPECT_EQ(row->content().lineLimit, 2);
    // Opening the passage asks for its commentaries. Holding that call shows whether the reader
    // waits for them before it appears.
    library->held = {QStringLiteral("commentaries")};
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    // The reader is on top before the passage's units have come.
    EXPECT_EQ(store->path(), QList<Route>{Route::reader()});
    EXPECT_EQ(store->passage(), library->matn[2]);
    EXPECT_EQ(library->pending().size(), 1);
    EXPECT_EQ(store->recentSearches().value(0).query, QStringLiteral("صلاة"));
    // Lets the held call go before the store that is waiting for it is torn down.
    library->releaseAll();
}

TEST_F(HomeViewTest, TheLibraryShowsContinueReadingOnceAPassageIsOpenAndTheContents)
{
    show();
    EXPECT_EQ(find(QStringLiteral("continueReading")), nullptr);
    QList<QWidget*> rows = home->rows();
    // One row for each chapter and nothing more, as no passage has been opened yet.
    ASSERT_EQ(rows.size(), library->chapterList.size());
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("chapterCount"))->text(), QStringLiteral("3"));
    EXPECT_EQ(rows[1]->findChild<ArabicLabel*>()->text(), QStringLiteral("كتاب الصلاة"));
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    EXPECT_EQ(store->path(), QList<Route>{Route::chapter(library->chapterList[1])});

    // Waits for the passage to be fully open, after which going home must bring up the row to
    // resume it.
    awaitTask(store->open(library->matn[1]));
    store->setPath({});
    settle();
    auto* resume = find<PassageRow>(QStringLiteral("continueReading"));
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(resume->content().total, library->counts.passages);
    EXPECT_EQ(resume->content().passage, library->matn[1]);
    QTest::mouseClick(resume, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(store->path(), QList<Route>{Route::reader()});
}

TEST_F(HomeViewTest, WhileTheLibraryOpensABusyIndicatorShowsAndTheFieldHasTheFocus)
{
    // Replaces the started store with one that has not been started. No page exists at this point,
    // so nothing still points at the old store when it is destroyed.
    store = makeStore();
    // Set up before the page, so that it catches messages logged while the page is being built.
    KeptLog log;
    show();
    EXPECT_EQ(home->shown(), HomeContent::State::loading);
    // A centred page of its own, the search row keeping its small indicator.
    auto* loading = home->findChild<QWidget*>(QStringLiteral("loading"));
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_NE(loading->findChild<QProgressBar*>(), nullptr);
    // Two indicators exist at this moment, one on the loading page and one in the search row, and
    // neither may be mistaken for the other.
    EXPECT_FALSE(loading->isAncestorOf(home->busyIndicator()));
    EXPECT_TRUE(home->field()->parentWidget()->isAncestorOf(home->busyIndicator()));
    // Qt logs this when a stacked widget is told to show a page that was not added to it, which
    // would otherwise pass unnoticed.
    EXPECT_FALSE(log.text().contains(QStringLiteral("not contained in stack"))) << log.text().toStdString();
    EXPECT_EQ(home->focusWidget(), home->field());
    awaitTask(store->start());
    settle();
    EXPECT_EQ(home->shown(), HomeContent::State::library);
    EXPECT_EQ(home->rows().size(), library->chapterList.size());

    // A later request takes the focus back.
    home->exactToggle()->setFocus();
    store->requestSearchFocus();
    // Read without a wait in between: the request has to move the focus before it returns.
    EXPECT_EQ(home->focusWidget(), home->field());
}

TEST_F(HomeViewTest, AFailedMeaningSearchShowsItsMessageAndTheWayToTheSettings)
{
    // The failure stays registered under the name of the call, so both rounds of the loop meet it.
    // The matn search at the end makes a different call and is not affected.
    library->failures.insert(QStringLiteral("meaning"), std::make_exception_ptr(MeaningSearchError::missingKey()));
    for (const bool withSettings : {true, false}) {
        show(withSettings);
        store->setScope(SearchScope::meaning);
        store->setQuery(QStringLiteral("الطهارة بالماء"));
        searched();
        EXPECT_EQ(home->shown(), HomeContent::State::meaningUnavailable);
        EXPECT_EQ(find<QLabel>(QStringLiteral("unavailableDescription"))->text(), *store->meaningIssue());
        find<QPushButton>(QStringLiteral("openSettings"))->click();
        // The first round raises the count from 0 to 1. In the second the page has no callback, so
        // the click must do nothing and the count stays at 1.
        EXPECT_EQ(settingsOpened, 1);
    }
    // Back in the matn, the next search clears it.
    store->setScope(SearchScope::matn);
    searched();
    EXPECT_FALSE(store->meaningIssue().has_value());
    EXPECT_EQ(home->shown(), HomeContent::State::noResults);
}

TEST_F(HomeViewTest, TheToolbarOpensTheDictionaryAndTheTour)
{
    show();
    EXPECT_EQ(home->dictionaryButton()->toolTip(), QStringLiteral("Look up a word in كنز اللغة"));
    EXPECT_EQ(home->tourButton()->text(), QStringLiteral("How Talvera Sorvik Works"));
    EXPECT_EQ(home->appearanceMenu()->objectName(), QStringLiteral("appearance"));

    // Set to false first, so that finding it true afterwards can be credited to the click.
    store->setShowTutorial(false);
    home->tourButton()->click();
    EXPECT_TRUE(store->showTutorial());

    home->dictionaryButton()->click();
    settle();
    // A QPointer turns null when its object is deleted, which lets the last check accept a sheet
    // that is destroyed on closing as well as one that is hidden.
    QPointer<DictionarySheet> sheet = home->dictionary();
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    WordStudyView* study = sheet->wordStudy();
    ASSERT_NE(study, nullptr);
    EXPECT_TRUE(study->field()->text().isEmpty());
    // Opened from the toolbar, the sheet has no passage to study, so that tab is missing.
    EXPECT_EQ(study->tabButton(WordStudyTab::passage), nullptr);

    // A new language starts the sheet over, in that language.
    study->field()->setText(QStringLiteral("طهر"));
    store->setLanguage(AppLanguage::arabic);
    settle();
    ASSERT_NE(sheet->wordStudy(), nullptr);
    // The old pointer is compared by address alone. The view behind it may already be gone, so it
    // must not be used after the language changes.
    EXPECT_NE(sheet->wordStudy(), study);
    EXPECT_TRUE(sheet->wordStudy()->field()->text().isEmpty());
    EXPECT_EQ(sheet->windowTitle(), L(QStringLiteral("Look Up")));
    EXPECT_TRUE(sheet->isVisible());

    sheet->wordStudy()->doneButton()->click();
    settle();
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
}

TEST_F(HomeViewTest, ALongResultListShowsItsFirstRowsAtOnceAndNoRowOfAListReplaced)
{
    show();
    QList<Passage> many;
    for (int i = 0; i < 40; ++i)
        many.append(FakeStudyLibrary::makePassage(1000 + i, i + 1, QStringLiteral("نص الفقرة ") + QString::number(i)));
    store->setQuery(QStringLiteral("الفقرة"));
    store->setResults(many);
    // The rows below the first screenful wait for its paint, or a pause.
    waitFor([&] { return home->rows().size() == 40 && !home->rowsPending(); });
    ASSERT_EQ(home->rows().size(), 40);
    EXPECT_EQ(home->rows()[39]->objectName(), QStringLiteral("passage-1039"));
    EXPECT_FALSE(home->rowsPending());

    store->setResults(many.mid(1));
    // A single pass of the event loop, to catch the list half built. A longer wait could let all
    // 39 rows be made and leave nothing pending to observe.
    QCoreApplication::processEvents();
    EXPECT_TRUE(home->rowsPending());
    EXPECT_LT(home->rows().size(), 39);
    // A newer answer while the older's rows are still being made: only its
    // own rows, none of the older's.
    QList<Passage> newer;
    for (int i = 0; i < 30; ++i)
        newer.append(FakeStudyLibrary::makePassage(2000 + i, i + 1, QStringLiteral("نص آخر ") + QString::number(i)));
    // Comes while the rows of the 39 passages are still being made. The ids start at 2000, so a
    // row left over from the older list, with an id from 1001 on, would stand out in the names.
    store->setResults(newer);
    waitFor([&] { return !home->rowsPending(); });
    QStringList names;
    for (const QWidget* row : home->rows())
        names.append(row->objectName());
    QStringList expected;
    for (int i = 0; i < 30; ++i)
        expected.append(QStringLiteral("passage-%1").arg(2000 + i));
    // Compared as joined text, so that a failure prints both sequences in full.
    EXPECT_EQ(names.join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_EQ(home->sectionTitle(), QStringLiteral("30 Passages"));

    store->setResults(many.mid(0, 3));
    settle();
    EXPECT_EQ(home->rows().size(), 3);
    EXPECT_EQ(home->sectionTitle(), QStringLiteral("3 Passages"));
}

// The busy indicator and the clear button take turns: were the search row to
// ask for another height, every keystroke would move, lay out and draw the
// results below it again.
TEST_F(HomeViewTest, TheResultsStayInPlaceWhileASearchRunsAndEnds)
{
    // With an hour to wait, no search can replace the results set by hand, and the busy state
    // lasts until the test ends it.
    show(true, {held, held});
    // Far taller than the indicator, as a large icon theme makes it.
    home->clearButton()->setIconSize(QSize(48, 48));
    type(QStringLiteral("الفقرة"));
    store->setResults({FakeStudyLibrary::makePassage(1000, 1, QStringLiteral("نص الفقرة"))});
    // Typing has put the page into its busy state. Ending it by hand brings the clear button back,
    // which is the starting point for the measurements.
    store->setSearching(false);
    settle();
    auto* list = find<QWidget>(QStringLiteral("homeList"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    ASSERT_TRUE(home->clearButton()->isVisible());
    QWidget* searchRow = home->field()->parentWidget();
    const QSize asked = searchRow->sizeHint();
    // Measured in the page's coordinates, so the list counts as moved even if it is a parent that
    // shifts.
    const QRect idle(list->mapTo(home.get(), QPoint(0, 0)), list->size());

    type(QStringLiteral("ة"));
    settle();
    ASSERT_TRUE(home->busyIndicator()->isVisible());
    ASSERT_TRUE(list->isVisible());
    // The clear button is far taller than the indicator here. The row can keep its size only if it
    // reserves room for whichever of the two is hidden.
    EXPECT_EQ(searchRow->sizeHint(), asked);
    EXPECT_EQ(QRect(list->mapTo(home.get(), QPoint(0, 0)), list->size()), idle);

    store->setSearching(false);
    settle();
    ASSERT_TRUE(home->clearButton()->isVisible());
    EXPECT_EQ(searchRow->sizeHint(), asked);
    EXPECT_EQ(QRect(list->mapTo(home.get(), QPoint(0, 0)), list->size()), idle);
}

namespace {

// The names of the result rows under the interface, depth first, as an
// assistive technology walks the tree.
void accessibleRows(QAccessibleInterface* node, QStringList& names)
{
    if (node == nullptr)
        return;
    const QString name = node->object() != nullptr ? node->object()->objectName() : QString();
    if (name.startsWith(u"hit-") || name.startsWith(u"passage-")) {
        names.append(name);
        return;
    }
    for (int i = 0; i < node->childCount(); ++i)
        accessibleRows(node->child(i), names);
}

} // namespace

// Rows below the first screenful are made later; every one of them must
// still be where the keyboard and a screen reader expect it, in list order.
TEST_F(HomeViewTest, RowsMadeAfterTheFirstScreenfulAreAllReachedByTabAndByAssistiveTechInOrder)
{
    show();
    // A low window leaves most of the 60 rows below the first screenful, which are the ones made
    // later.
    home->resize(800, 400);
    home->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(home.get()));
    // Keeps the lists written below from being replaced by the answer to the query.
    home->runner()->setActive(false);
    constexpr int count = 60;
    QList<Passage> passages;
    QList<BookHit> hits;
    QStringList passageNames;
    QStringList hitNames;
    for (int i = 0; i < count; ++i) {
        passages.append(FakeStudyLibrary::makePassage(1000 + i, i + 1, QStringLiteral("نص الفقرة ") + QString::number(i)));
        passageNames.append(QStringLiteral("passage-%1").arg(1000 + i));
        hits.append(BookHit{FakeStudyLibrary::makeUnit(5000 + i, QStringLiteral("quenor"), 1, i + 1,
                                                       QStringLiteral("checked"),
                                                       QStringLiteral("قال في شرحه قوله ") + QString::number(i)),
                            {1}});
        hitNames.append(QStringLiteral("hit-%1").arg(5000 + i));
    }
    struct Case {
        const char* name;
        SearchScope scope;
        QStringList expected;
    };
    const Case cases[] = {
        {"passages", SearchScope::matn, passageNames},
        {"commentary hits", SearchScope::commentaries, hitNames},
    };
    auto* list = find<QScrollArea>(QStringLiteral("homeList"));
    ASSERT_NE(list, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->setScope(c.scope);
        store->setQuery(QStringLiteral("قوله"));
        // Both lists are filled in both cases, so it is the scope that has to decide which rows
        // appear.
        store->setResults(passages);
        store->setBookHits(hits);
        waitFor([&] { return !home->rowsPending() && home->rows().size() == count; });
        ASSERT_EQ(home->rows().size(), count);
        // Down to the end and back, as a reader scrolls.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        settle();
        list->verticalScrollBar()->setValue(0);
        settle();

        // Top to bottom on screen, each row whole and below the one before.
        QStringList shown;
        // Positions are taken in the page's coordinates with the list scrolled back to its top. A
        // row made late and placed over an earlier one would begin above the bottom reached so
        // far.
        int bottom = 0;
        for (const QWidget* row : home->rows()) {
            shown.append(row->objectName());
            const QRect place(row->mapTo(home.get(), QPoint(0, 0)), row->size());
            EXPECT_GE(place.top(), bottom) << row->objectName().toStdString();
            // A row squeezed or stretched by the layout would differ from the height it asks for
            // at its width.
            EXPECT_EQ(place.height(), row->heightForWidth(row->width())) << row->objectName().toStdString();
            bottom = place.bottom();
        }
        EXPECT_EQ(shown.join(u' ').toStdString(), c.expected.join(u' ').toStdString());

        QStringList spoken;
        accessibleRows(QAccessible::queryAccessibleInterface(home.get()), spoken);
        EXPECT_EQ(spoken.join(u' ').toStdString(), c.expected.join(u' ').toStdString());

        home->rows().first()->setFocus(Qt::TabFocusReason);
        QStringList forward;
        for (int i = 0; i < count; ++i) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            // The name is noted before Tab is pressed, so the first entry is the row focused
            // above. The sixtieth press moves on from the last row.
            forward.append(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(forward.join(u' ').toStdString(), c.expected.join(u' ').toStdString());
        // Each row Tab reached was brought into view.
        EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    }
}
