/*
 * Runs the whole application on a fake library and checks its commands, menu bar, window placement
 * and shutdown through the actions a user would trigger. Most tests begin with open(), which
 * builds the application, shows one main window and waits for loading to end; store() and action()
 * reach through app, so they need it built. State is set on the store, then read back from the
 * command actions, the window list or the pixels of a drawn menu. Tests that repeat in a second
 * language reset app before the next round.
 */
#include "CommandsFixture.h"

#include "app/ContentView.h"
#include "app/SettingsWindow.h"

#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPromise>
#include <QSet>
#include <QSplitter>
#include <QTimer>

namespace {

using AppCommandsTest = CommandsFixture;

TEST_F(AppCommandsTest, GoCommandsFollowTheStore)
{
    open();
    struct Case {
        const char* name;
        int passage; // index into the fake matn; -1: none open
        bool reader;
        const char* pane;
        bool saved;
        bool resume, next, previous, bookmark;
        const char* bookmarkTitle;
    };
    // In the "matn" pane the ends of the book switch off one direction: passage 0 has no previous,
    // passage 3 no next. With the pane "quenor" both stay on at those same two passages, so the
    // pane counts as well as the passage.
    const Case cases[] = {
        {"first launch", -1, false, "matn", false, false, false, false, false, "Add Bookmark"},
        {"home with a passage open", 1, false, "matn", false, true, false, false, false, "Add Bookmark"},
        {"reader at the first passage", 0, true, "matn", false, false, true, false, true, "Add Bookmark"},
        {"reader in between, bookmarked", 1, true, "matn", true, false, true, true, true, "Remove Bookmark"},
        {"reader at the last passage", 3, true, "matn", false, false, false, true, true, "Add Bookmark"},
        {"commentary pane at the first passage", 0, true, "quenor", false, false, true, true, true, "Add Bookmark"},
        {"commentary pane at the last passage", 3, true, "quenor", false, false, true, true, true, "Add Bookmark"},
        {"reader route with no passage", -1, true, "matn", false, false, false, false, false, "Add Bookmark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign is tested before the index is used, so -1 never reaches matn; it clears the
        // passage instead.
        store().setPassage(c.passage < 0 ? std::nullopt : std::optional<Passage>(library->matn[c.passage]));
        // An empty path is the home screen. Continue Reading needs a passage and no reader on top,
        // which is why only the second row expects it.
        store().setPath(c.reader ? QList<Route>{Route::reader()} : QList<Route>{});
        store().setActivePane(QString::fromLatin1(c.pane));
        // A row may set saved only together with a passage, because the passage's index is used
        // here without a further check.
        store().setSavedIDs(c.saved ? QSet<qint64>{library->matn[c.passage].id} : QSet<qint64>{});
        EXPECT_EQ(action(Command::continueReading)->isEnabled(), c.resume);
        EXPECT_EQ(action(Command::next)->isEnabled(), c.next);
        EXPECT_EQ(action(Command::previous)->isEnabled(), c.previous);
        EXPECT_EQ(action(Command::bookmark)->isEnabled(), c.bookmark);
        EXPECT_EQ(action(Command::bookmark)->text(), QString::fromUtf8(c.bookmarkTitle));
        // Never disabled, in any state.
        for (const Command always : {Command::findPassage, Command::lookUp, Command::highlight, Command::annotate,
                                     Command::tutorial, Command::checkForUpdates, Command::newWindow,
                                     Command::settings})
            EXPECT_TRUE(action(always)->isEnabled());
        // The appearance choices are not reached through action() but through their own group, so
        // they are checked apart from the commands above.
        for (QAction* choice : app->commands().appearanceChoices()->actions())
            EXPECT_TRUE(choice->isEnabled());
    }
}

TEST_F(AppCommandsTest, ContinueReadingBringsTheReaderBack)
{
    open();
    store().setPassage(library->matn[1]);
    // A chapter list lies on the path, so that the check below can tell adding the reader on top
    // from replacing the path with it.
    store().setPath({Route::chapter(library->chapterList[0])});
    action(Command::continueReading)->trigger();
    EXPECT_EQ(store().path(), (QList<Route>{Route::chapter(library->chapterList[0]), Route::reader()}));
    // With the reader in front there is nothing to return to, so the command switches itself off
    // right after it ran.
    EXPECT_FALSE(action(Command::continueReading)->isEnabled());
}

// Every menu title and item of a menu bar, submenus included, in order, as
// read (without the marks of their shortcut letters).
QStringList titles(const QMenuBar* bar)
{
    QStringList all;
    // A std::function rather than auto, because the lambda calls itself by name to go down into
    // submenus.
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (const QAction* action : actions) {
            if (action->isSeparator())
                continue;
            // Each ampersand goes, so "&File" is read as "File" and the lists below can be written
            // in plain words.
            all.append(QString(action->text()).remove(QLatin1Char('&')));
            // A submenu's items follow its own title directly: "Appearance" is followed by
            // "System", "Light" and "Dark" before "Hide Sidebar" comes.
            if (const QMenu* menu = action->menu())
                walk(menu->actions());
        }
    };
    walk(bar->actions());
    return all;
}

TEST_F(AppCommandsTest, TheMenuBarHoldsTheTableAndArabicRetitlesEveryItem)
{
    open();
    const QStringList english = titles(window->menuBar());
    // Two of these titles depend on state: "Hide Sidebar" because a new window shows its sidebar,
    // "Add Bookmark" because nothing is saved yet.
    const QStringList expected = {
        "File", "New Window", "Settings…", "Close Window", "Quit",
        "Edit", "Undo", "Redo", "Cut", "Copy", "Paste", "Select All", "Find a Passage", "Look Up",
        "Highlight Selection", "Add Note…",
        "View", "Appearance", "System", "Light", "Dark", "Hide Sidebar", "Enter Full Screen",
        "Go", "Continue Reading", "Next", "Previous", "Add Bookmark",
        "Help", "How Talvera Sorvik Works", "Check for Updates…",
    };
    EXPECT_EQ(english, expected);

    store().setLanguage(AppLanguage::arabic);
    // Read without letting events run first, so the titles must have changed by the time
    // setLanguage() returns.
    const QStringList arabic = titles(window->menuBar());
    // Fatal when it fails, because the loop uses one index for both lists.
    ASSERT_EQ(arabic.size(), english.size());
    for (qsizetype i = 0; i < arabic.size(); ++i) {
        EXPECT_NE(arabic[i], english[i]);
        // The first character is enough to catch a title left in English. The ampersands are
        // already gone, so a mark at the front cannot be mistaken for the first letter.
        EXPECT_TRUE(arabic[i].front().script() == QChar::Script_Arabic) << arabic[i].toStdString();
    }
    EXPECT_TRUE(arabic.contains(QStringLiteral("انتقال")));
    // The help item names the edition in Arabic.
    EXPECT_TRUE(arabic.contains(L(QStringLiteral("How %@ Works"), L(QStringLiteral("Talvera Sorvik")))));
    EXPECT_FALSE(L(QStringLiteral("Talvera Sorvik")).contains(QLatin1String("Talvera")));

    // A second window's menus speak the language too, and the first stays as it was.
    MainWindow* other = app->newWindow();
    EXPECT_EQ(titles(other->menuBar()), arabic);
    EXPECT_EQ(titles(window->menuBar()), arabic);
}

// Alt with the marked letter of a menu's title opens that menu, in either language.
TEST_F(AppCommandsTest, AltAndTheMarkedLetterOpensEachMenu)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        SCOPED_TRACE(AppLanguages::rawValue(language).toStdString());
        open(language);
        const QList<QAction*> menus = window->menuBar()->actions();
        ASSERT_EQ(menus.size(), 5);
        // A letter used by two menus is kept once, so the set is as large as the menu list only
        // when all the letters differ.
        QSet<int> letters;
        for (QAction* menu : menus) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
            // A title without a marked letter gives an empty sequence, and the next line reads its
            // first key, so the test must stop here.
            ASSERT_FALSE(mnemonic.isEmpty()) << menu->text().toStdString();
            const QKeyCombination keys = mnemonic[0];
            letters.insert(int(keys.key()));
            // With the letter's own text: QTest knows only Latin-1 letters by their keys.
            QTest::sendKeyEvent(QTest::Click, window, keys.key(), QString(QChar(int(keys.key()))).toLower(),
                                keys.keyboardModifiers());
            settle();
            EXPECT_EQ(QApplication::activePopupWidget(), menu->menu()) << menu->text().toStdString();
            // Whatever popup came up is closed, even a wrong one; left open it would take the next
            // menu's key press.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            settle();
        }
        EXPECT_EQ(letters.size(), menus.size());
        if (language == AppLanguage::english) {
            EXPECT_EQ(menus.first()->text(), QStringLiteral("&File"));
        }
        // The old application must go before the next open(): the assignment there builds the new
        // one first and only then destroys the old, so two would live at once.
        app.reset();
    }
}

// A line under one letter of an Arabic title would break the word apart at
// that letter: the titles are drawn whole, as they would be with no letter
// marked, while Alt still opens each menu (above).
TEST_F(AppCommandsTest, ArabicMenuTitlesAreDrawnAsWholeWords)
{
    open(AppLanguage::arabic);
    QMenuBar* bar = window->menuBar();
    // The menus stand in the order File, Edit, View, Go, Help, so index 2 is View; its first item
    // is Appearance.
    QMenu* view = bar->actions().at(2)->menu();
    QAction* appearance = view->actions().constFirst();
    // Without a marked letter at the start, both pictures would be of the same text and the
    // comparison would prove nothing.
    ASSERT_TRUE(appearance->text().contains(u'&'));
    // Draws the View menu's Appearance item and then the bar, and returns the bar first. The menu
    // has to be exposed before it is grabbed, and it is hidden before the bar is, so that no open
    // title shows highlighted in the picture.
    const auto drawn = [&] {
        view->popup(window->mapToGlobal(QPoint(20, 20)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        const QImage item = view->grab(view->actionGeometry(appearance)).toImage();
        view->hide();
        settle();
        return std::pair{bar->grab().toImage(), item};
    };
    const auto [marked, markedItem] = drawn();

    // Everything that appears in the two pictures has to lose its mark: the titles in the bar and
    // the one item inside the View menu.
    QList<QAction*> titled = bar->actions();
    titled.append(appearance);
    for (QAction* action : titled) {
        ASSERT_TRUE(action->text().contains(u'&'));
        action->setText(QString(action->text()).remove(u'&'));
    }
    settle();
    const auto [whole, wholeItem] = drawn();
    // Checked after the second drawing: had anything put the marks back meanwhile, the two
    // pictures would be equal for the wrong reason.
    for (QAction* action : titled)
        ASSERT_FALSE(action->text().contains(u'&')) << "drawn without a marked letter";
    EXPECT_EQ(marked, whole) << "the menu bar";
    EXPECT_EQ(markedItem, wholeItem) << "the Appearance item of the View menu";
}

// The keys of "Settings…" as the File menu draws them: the comma, the one
// mark reaching below the line, stands after "Ctrl+" in either direction.
TEST_F(AppCommandsTest, MenusShowTheKeysAsWrittenAlsoMirrored)
{
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        open(language);
        QMenu* file = window->menuBar()->actions().constFirst()->menu();
        file->popup(window->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
        // In the menu's own coordinates, which are also those of the picture grabbed below.
        const QRect item = file->actionGeometry(action(Command::settings));
        const QImage drawn = file->grab().toImage();
        file->hide();
        // The keys sit on the trailing half of the item, inside the menu's frame.
        const QRect keys = (language == AppLanguage::arabic ? item.adjusted(0, 0, -item.width() / 2, 0)
                                                            : item.adjusted(item.width() / 2, 0, 0, 0))
                               .adjusted(4, 0, -4, 0);
        // The background is sampled just inside the corner of the key area, clear of the letters,
        // so the test needs no knowledge of the theme's colours.
        const QColor paper = drawn.pixelColor(keys.topLeft() + QPoint(2, 1));
        // Ink is what differs from the background by more than 80 steps of lightness, in either
        // direction. Dark on light and light on dark both count, while the faint edges of smoothed
        // letters do not.
        const auto inked = [&](int x, int y) {
            const QColor colour = drawn.pixelColor(x, y);
            return std::abs(colour.lightness() - paper.lightness()) > 80;
        };
        // The bounds start crossed over, so the first inked pixel sets both. A lowest of -1 means
        // that no ink was found.
        int left = keys.right(), right = keys.left(), lowest = -1;
        for (int y = keys.top(); y <= keys.bottom(); ++y)
            for (int x = keys.left(); x <= keys.right(); ++x)
                if (inked(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    // Rows are scanned downwards, so the last value written is the lowest row with
                    // ink, the one the comma's tail reaches.
                    lowest = y;
                }
        ASSERT_GE(lowest, 0) << "no keys drawn";
        // Ends as the rightmost inked pixel of that lowest row, since x only grows in the loop.
        int comma = -1;
        for (int x = keys.left(); x <= keys.right(); ++x)
            if (inked(x, lowest))
                comma = x;
        // The comma has to lie in the right half of the ink: for keys drawn from x = 100 to x =
        // 150 the middle is 125, and a comma at 148 passes while one at 102 fails.
        EXPECT_GT(comma, (left + right) / 2) << "the comma stands before Ctrl in " << int(language);
        app.reset();
    }
}

TEST_F(AppCommandsTest, WindowCommandsActOnTheActiveWindow)
{
    open();
    // The title names what a trigger would do next, so a visible sidebar reads "Hide Sidebar".
    EXPECT_EQ(action(Command::toggleSidebar)->text(), QStringLiteral("Hide Sidebar"));
    action(Command::toggleSidebar)->trigger();
    EXPECT_FALSE(window->sidebarShown());
    EXPECT_EQ(action(Command::toggleSidebar)->text(), QStringLiteral("Show Sidebar"));

    action(Command::newWindow)->trigger();
    ASSERT_EQ(app->windows().size(), 2);
    MainWindow* other = app->windows().last();
    // The commands act on the window in front, so the new window is made active first; otherwise
    // the title check and the close below could concern the first window.
    activate(other);
    // The new window's sidebar is shown; the title follows the window in front.
    EXPECT_EQ(action(Command::toggleSidebar)->text(), QStringLiteral("Hide Sidebar"));
    EXPECT_EQ(other->menuBar()->actions().size(), 5);

    action(Command::closeWindow)->trigger();
    settle();
    // Only the first window is left, which shows that the close went to the active one.
    EXPECT_EQ(app->windows(), QList<MainWindow*>{window});
}

TEST(MainWindowSizeTest, OpensAtTheDefaultSizeFittedToTheScreen)
{
    // Each side is fitted by itself: 2000 by 600 keeps the default width of 1180 and cuts the
    // height to 600. The minimum of 640 by 480 wins even over the screen, as 600 by 400 shows.
    const std::pair<QSize, QSize> cases[] = {
        {{1920, 1080}, {1180, 800}},
        {{1024, 700}, {1024, 700}},
        {{1180, 800}, {1180, 800}},
        {{600, 400}, {640, 480}},
        {{2000, 600}, {1180, 600}},
    };
    for (const auto& [available, opening] : cases)
        EXPECT_EQ(MainWindow::openingSize(available), opening);
}

TEST(MainWindowSizeTest, ANewWindowOpensCentredOrAStepFromTheOneBeside)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(1180, 800);
    struct Case {
        std::optional<QRect> beside;
        QPoint topLeft;
    };
    // Centred means (1600 - 1180) / 2 = 210 and (1000 - 800) / 2 = 100. A step is 28 each way,
    // giving 238 and 128. From 410 a step would put the right edge at 438 + 1180 = 1618, past
    // 1600.
    const Case cases[] = {
        {std::nullopt, {210, 100}},
        {QRect(QPoint(210, 100), size), {238, 128}},
        // A step further would leave the screen: back to its corner.
        {QRect(QPoint(410, 190), size), {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindow::openingPlace(screen, size, c.beside), QRect(c.topLeft, size));
}

TEST_F(AppCommandsTest, ANewWindowFitsItsScreen)
{
    open();
    const QRect available = window->screen()->availableGeometry();
    // The frame includes the title bar and borders, width() and height() do not. The frame has to
    // fit the screen, the inside has to have the default size.
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(available.contains(frame));
    // 1180 by 800 inside its frame, each side cut only where the screen ends it.
    EXPECT_TRUE(window->width() == 1180 || frame.width() == available.width())
        << window->width() << " wide in a frame " << frame.width() << " wide on " << available.width();
    EXPECT_TRUE(window->height() == 800 || frame.height() == available.height())
        << window->height() << " high in a frame " << frame.height() << " high on " << available.height();
}

TEST_F(AppCommandsTest, TwoStartsOpenTheLibraryOnce)
{
    // The test holds the promise, so the library counts as opening until a result is added below.
    QPromise<StudyStore::Repository> opening;
    opening.start();
    StudyStore::Services slow = services();
    // The promise is captured by reference, so the library may be opened only while this test body
    // runs.
    slow.openLibrary = [&] {
        // Counted by hand, because this function takes the place of the opener that services()
        // supplies.
        ++opens;
        return opening.future();
    };
    // Built here rather than with open(), which waits for loading to end and would time out, as
    // the library opens only later in the test.
    auto study = std::make_unique<StudyStore>(defaults, slow);
    study->setLanguage(AppLanguage::english);
    SorvikApp::Services appServices;
    appServices.keyStore = noKey();
    app = std::make_unique<SorvikApp>(std::move(study), appServices);

    // The settings window first, then a main window while the library is still opening.
    SettingsWindow* settings = app->showSettings(SettingsWindow::Tab::library);
    app->newWindow();
    settle();
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(store().loading());
    // The result has to come before finish(), since a finished promise takes no more results.
    opening.addResult(library);
    opening.finish();
    waitFor([&] { return !store().loading(); });
    EXPECT_EQ(store().repository(), library);
    app->newWindow();
    settle();
    EXPECT_EQ(opens, 1);

    EXPECT_EQ(settings->currentIndex(), int(SettingsWindow::Tab::library));
    // Asking again brings the same window back, and without a named tab it turns from the library
    // tab to the reading tab.
    EXPECT_EQ(app->showSettings(), settings);
    EXPECT_EQ(settings->currentIndex(), int(SettingsWindow::Tab::reading));
}

TEST_F(AppCommandsTest, ClosingTheLastMainWindowEndsTheProgramWhateverElseIsOpen)
{
    open();
    action(Command::settings)->trigger();
    // The settings window and the update dialog are both up when the main window closes, so
    // neither of them may keep the program running.
    app->updater().checkForUpdates();
    SettingsWindow* settings = SettingsWindow::find(store());
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(app->updater().dialog()->isVisible());

    // The program's own event loop, which ends when the last window that keeps it goes.
    bool ended = true;
    // The timer fires only once exec() is running, so the close happens inside the loop that it is
    // meant to end.
    QTimer::singleShot(0, window, [this] { window->close(); });
    QTimer::singleShot(3000, qApp, [&ended] {
        ended = false;
        QCoreApplication::quit();
    });
    QApplication::exec();
    EXPECT_TRUE(ended);
}

TEST_F(AppCommandsTest, QuitClosesEveryWindow)
{
    open();
    app->newWindow();
    action(Command::settings)->trigger();
    action(Command::quit)->trigger();
    settle();
    EXPECT_TRUE(app->windows().isEmpty());
    // The application object still exists after Quit, so store() can be used here to look for its
    // settings window.
    EXPECT_EQ(SettingsWindow::find(store()), nullptr);
}

} // namespace
