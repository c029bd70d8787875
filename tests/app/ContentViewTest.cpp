/*
 * Checks the main window's content as a view of one shared store: the stack of screens follows the
 * path, and the alert and the welcome sheet follow the store's error and tutorial state. The tests
 * set the store, let events run with settle(), and then look at one or two windows of the same
 * application. Because the state lies in the store, a change made through one window has to show
 * in the other as well. Several tests compare widget pointers to tell a screen that was kept from
 * one that was rebuilt.
 */
#include "AppTest.h"

#include "app/ChapterView.h"
#include "app/ContentView.h"
#include "app/HomeView.h"
#include "app/MainWindow.h"
#include "app/NavigationStack.h"
#include "app/SearchField.h"
#include "app/SidebarView.h"
#include "app/WelcomeSheet.h"
#include "app/WelcomeView.h"
#include "library/LibraryError.h"
#include "views/RelabelHost.h"
#include "support/widgets/Readability.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>

namespace {

class ContentViewTest : public AppTest {
protected:
    std::unique_ptr<SorvikApp> app;

    // The first call builds the application; later calls add another window to it and ignore the
    // language. A test that needs a special store can therefore set app beforehand.
    MainWindow* open(std::optional<AppLanguage> language = AppLanguage::english)
    {
        if (!app)
            app = makeApp(language);
        MainWindow* window = app->newWindow();
        settle();
        // Waits for the library as well, since a window can be up while it is still opening. A
        // failed opening also has to end the loading state, or this would time out.
        waitFor([&] { return !app->store().loading(); });
        return window;
    }

    StudyStore& store() const { return app->store(); }
    Chapter chapter(int index) const { return library->chapterList[index]; }

    void TearDown() override
    {
        app.reset();
        AppTest::TearDown();
    }
};

// Collects the chapter lists among the stack's pages, in the stack's order. The cast gives null
// for other screens, which are left out.
QList<ChapterView*> chapterViews(MainWindow* window)
{
    QList<ChapterView*> views;
    for (QWidget* page : window->content()->stack()->routePages())
        if (auto* view = qobject_cast<ChapterView*>(page))
            views.append(view);
    return views;
}

} // namespace

TEST_F(ContentViewTest, TheStackFollowsThePathKeepingTheScreensOfItsEqualStart)
{
    MainWindow* window = open();
    // A second window over the same store, to show that each path change reaches both.
    MainWindow* other = open();
    NavigationStack* stack = window->content()->stack();
    const Route a = Route::chapter(chapter(0));
    const Route b = Route::chapter(chapter(1));
    // Forgets the calls made while starting, so the count below covers only the chapter's loading.
    library->calls.clear();

    store().setPath({a});
    settle();
    ASSERT_EQ(chapterViews(window).size(), 1);
    ChapterView* first = chapterViews(window)[0];
    EXPECT_EQ(window->windowTitle(), chapter(0).title);
    EXPECT_EQ(stack->currentWidget(), first);

    store().setPath({a, Route::reader()});
    settle();
    // The new path begins with the same chapter, so its page has to be the same object and not a
    // fresh one that would load again and lose its scroll position.
    EXPECT_EQ(chapterViews(window), QList<ChapterView*>{first});
    EXPECT_NE(stack->currentWidget(), first);

    // Back, from the toolbar's action: the list is the same one.
    window->backAction()->trigger();
    settle();
    EXPECT_EQ(store().path(), QList<Route>{a});
    EXPECT_EQ(chapterViews(window), QList<ChapterView*>{first});
    EXPECT_EQ(stack->currentWidget(), first);
    // Each window loaded the chapter once.
    EXPECT_EQ(library->calls.filter(QStringLiteral("passages(1)")).size(), 2);

    store().setPath({b});
    settle();
    ASSERT_EQ(chapterViews(window).size(), 1);
    // The paths {a} and {b} share no start, so the old chapter's page goes and one for the new
    // chapter takes its place.
    EXPECT_EQ(chapterViews(window)[0]->chapter(), chapter(1));
    EXPECT_EQ(chapterViews(other)[0]->chapter(), chapter(1));
    EXPECT_EQ(other->windowTitle(), chapter(1).title);

    // Alt+Left goes back too, to the root, where back is off.
    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    settle();
    EXPECT_TRUE(store().path().isEmpty());
    EXPECT_TRUE(chapterViews(other).isEmpty());
    EXPECT_FALSE(window->backAction()->isEnabled());
}

TEST_F(ContentViewTest, SwitchingTheLanguageRebuildsSidebarAndStackAndKeepsThePath)
{
    MainWindow* window = open();
    store().setPath({Route::chapter(chapter(0)), Route::reader()});
    settle();
    SidebarView* sidebar = window->content()->sidebar();
    NavigationStack* stack = window->content()->stack();
    // A QPointer turns null when its object is deleted, so the old list can be checked after the
    // switch without touching freed memory.
    const QPointer<ChapterView> list = chapterViews(window)[0];

    store().setLanguage(AppLanguage::arabic);
    settle();
    EXPECT_NE(window->content()->sidebar(), sidebar);
    EXPECT_NE(window->content()->stack(), stack);
    EXPECT_TRUE(list.isNull());
    // The path is kept by the store and not by the widgets, so it survives their replacement and
    // the new stack is built from it.
    EXPECT_EQ(store().path().size(), 2);
    EXPECT_EQ(chapterViews(window).size(), 1);
    EXPECT_EQ(window->content()->sidebar()->model()->index(0).data().toString(), QStringLiteral("بحث"));
    // Mirrored: the sidebar lies right of the stack.
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    // The pointer is used again after the switch back to English, so the splitter has to stay
    // while the sidebar and stack inside it are replaced.
    const QSplitter* split = window->content()->splitter();
    // The sidebar is child 0 in both languages; only its place on the screen changes, hence the
    // comparison in window coordinates.
    EXPECT_GT(split->widget(0)->mapTo(window, QPoint()).x(), split->widget(1)->mapTo(window, QPoint()).x());

    store().setLanguage(AppLanguage::english);
    settle();
    EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(split->widget(0)->mapTo(window, QPoint()).x(), split->widget(1)->mapTo(window, QPoint()).x());
    EXPECT_EQ(window->content()->sidebar()->model()->index(0).data().toString(), QStringLiteral("Search"));
}

TEST_F(ContentViewTest, TheSidebarOpensAtItsWidthWithinItsBounds)
{
    MainWindow* window = open();
    QSplitter* split = window->content()->splitter();
    EXPECT_EQ(split->sizes()[0], ContentView::sidebarWidth);
    // Dragged by its handle, far each way.
    QSplitterHandle* handle = split->handle(1);
    // Takes x in the splitter's coordinates. Mouse positions are relative to the handle, so with
    // the handle at 260 a drag to 20 is sent as -240.
    const auto drag = [&](int x) {
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        // Built by hand so that it carries the held left button; a splitter handle ignores a move
        // without it.
        QMouseEvent move(QEvent::MouseMove, QPointF(x - handle->x(), grip.y()), handle->mapToGlobal(QPointF(x - handle->x(), grip.y())),
                         Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(x - handle->x(), grip.y()));
        return split->sizes()[0];
    };
    // Both targets lie outside the allowed widths, so the sidebar must stop at its bounds, and at
    // the lower one it must not fold away.
    EXPECT_EQ(drag(20), ContentView::sidebarMinimum);
    EXPECT_EQ(drag(900), ContentView::sidebarMaximum);
    EXPECT_FALSE(split->widget(0)->isHidden());
    EXPECT_EQ(window->minimumSize(), QSize(640, 480));
}

TEST_F(ContentViewTest, WithTheDarkAppearanceStoredTheSearchFieldReadsFromTheFirstLaunch)
{
    // Stored before open(), because the application built there has to take up the appearance at
    // its start.
    defaults.setValue(QStringLiteral("appAppearance"), QStringLiteral("dark"));
    MainWindow* window = open();
    settle();
    // Without the dark palette the contrast would be measured on light colours and would say
    // nothing about this case.
    ASSERT_TRUE(AppAppearances::isDark(QApplication::palette()));
    auto* home = window->findChild<HomeView*>();
    ASSERT_NE(home, nullptr);
    const FieldContrast contrast = fieldContrast(home->field());
    // The typed text is held to a stricter contrast than the prompt, which may be fainter.
    EXPECT_GE(contrast.text, 4.5);
    EXPECT_GE(contrast.prompt, 3.0);
}

TEST_F(ContentViewTest, TwoWindowsOpenTheLibraryOnce)
{
    open();
    open();
    // The windows share the store, and it opens the library for the first one only.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(store().repository(), library);
}

TEST_F(ContentViewTest, AMissingLibraryShowsTheAlertAndLeavesTheWindowUsable)
{
    // Set before open(), which then only adds a window. The function is called on the spot to
    // build the store with its failing opener.
    app = std::make_unique<SorvikApp>([this] {
        StudyStore::Services failing = services();
        failing.openLibrary = [] {
            return QtFuture::makeExceptionalFuture<StudyStore::Repository>(LibraryError::missingDatabase());
        };
        auto made = std::make_unique<StudyStore>(defaults, failing);
        // A language has to be chosen, or the welcome sheet would be up as well and the alert
        // would belong to it.
        made->setLanguage(AppLanguage::english);
        return made;
    }());
    MainWindow* window = open();
    QMessageBox* alert = window->content()->alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), LibraryError::missingDatabase().description());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Library"));
    alert->buttons().first()->click();
    settle();
    EXPECT_FALSE(store().error().has_value());
    // The button clears the error in the store, and the alert goes because there is no error left
    // to show.
    EXPECT_EQ(window->content()->alert(), nullptr);

    // The sidebar still leads somewhere.
    store().setPath({Route::reader()});
    // The reader is on the path first, so that the click on the sidebar's first row, Search,
    // visibly leads back to the root.
    SidebarView* sidebar = window->content()->sidebar();
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {},
                      sidebar->list()->visualRect(sidebar->model()->index(0)).center());
    EXPECT_TRUE(store().path().isEmpty());
}

TEST_F(ContentViewTest, TheAlertShowsTheMessageAsWrittenInEveryWindow)
{
    MainWindow* window = open();
    MainWindow* other = open();
    // Contains a tag and an ampersand: taken as rich text, the message would lose them, so the
    // alert has to use plain text.
    store().setError(QStringLiteral("<b>disk</b> & more"));
    settle();
    QMessageBox* alert = window->content()->alert();
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(other->content()->alert(), nullptr);
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    EXPECT_EQ(alert->text(), QStringLiteral("<b>disk</b> & more"));
    EXPECT_TRUE(alert->windowModality() == Qt::WindowModal);
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("OK"));

    // A new message replaces the shown one.
    store().setError(QStringLiteral("second"));
    settle();
    // The same box is reused, so a second error changes its text and does not stack another alert
    // on top.
    EXPECT_EQ(window->content()->alert(), alert);
    EXPECT_EQ(alert->text(), QStringLiteral("second"));

    // It stays up through a change of language, in the new one's words.
    store().setLanguage(AppLanguage::arabic);
    settle();
    EXPECT_EQ(window->content()->alert(), alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("المكتبة"));
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("حسنًا"));

    // OK in one window clears it in all.
    other->content()->alert()->buttons().first()->click();
    settle();
    EXPECT_FALSE(store().error().has_value());
    EXPECT_EQ(window->content()->alert(), nullptr);
    EXPECT_EQ(other->content()->alert(), nullptr);

    // Cleared elsewhere: closed; a later failure shows again.
    store().setError(QStringLiteral("third"));
    settle();
    ASSERT_NE(window->content()->alert(), nullptr);
    // Clearing the error in code has to close the alert just as its button does.
    store().setError(std::nullopt);
    settle();
    EXPECT_EQ(window->content()->alert(), nullptr);
}

TEST_F(ContentViewTest, TheWelcomeSheetIsUpInEveryWindowUntilTheTourEnds)
{
    MainWindow* window = open(std::nullopt);
    // The application exists already, so the default language of open() has no effect and the
    // store still has none chosen.
    MainWindow* other = open();
    WelcomeSheet* sheet = window->content()->welcomeSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(other->content()->welcomeSheet(), nullptr);
    EXPECT_TRUE(sheet->windowModality() == Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), window);

    // An alert raised meanwhile stands over the sheet.
    store().setError(QStringLiteral("failure"));
    settle();
    // Both are window-modal. As a child of the sheet the alert can be reached; as a sibling it
    // could be blocked by the sheet.
    EXPECT_EQ(window->content()->alert()->parentWidget(), sheet);
    // Closed before going on, since a modal alert over the sheet would keep the click below from
    // reaching its button.
    window->content()->alert()->buttons().first()->click();
    settle();

    // Choosing Arabic from the sheet turns the whole window, sheet included.
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("language-ar")), Qt::LeftButton);
    settle();
    EXPECT_EQ(store().language(), AppLanguage::arabic);
    // Unlike the sidebar and the stack, the sheet is not rebuilt on a change of language; it is
    // turned in place, so the user stays where they were.
    EXPECT_EQ(window->content()->welcomeSheet(), sheet);
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window->content()->sidebar()->layoutDirection(), Qt::RightToLeft);
    // A dialog made now is right to left in the Arabic locale.
    QDialog fresh(window);
    fresh.show();
    EXPECT_EQ(fresh.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(fresh.locale().language(), QLocale::Arabic);

    // Done in one window closes both sheets.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(other->content()->welcomeSheet(), Qt::Key_Return);
    settle();
    // The end of the tour is noted in the store, and this is what closes the sheet in the window
    // that got no key press.
    EXPECT_FALSE(store().showTutorial());
    EXPECT_EQ(window->content()->welcomeSheet(), nullptr);
    EXPECT_EQ(other->content()->welcomeSheet(), nullptr);

    // Asked for again, the tour starts at its first page.
    store().setShowTutorial(true);
    settle();
    ASSERT_NE(window->content()->welcomeSheet(), nullptr);
    auto* view = qobject_cast<WelcomeView*>(window->content()->welcomeSheet()->host()->child());
    // The tour does not resume where it was left, so page 0 is expected although the last page was
    // reached before.
    EXPECT_EQ(view->page(), 0);
}
