#include "CommandsFixture.h"

#include "app/ContentView.h"
#include "app/WelcomeSheet.h"
#include "support/ProgramLoop.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

namespace {

class FirstRunQuitTest : public CommandsFixture {
protected:
    // A press on a title of the window's menu bar, which takes no mouse
    // input itself while a sheet blocks the window.
    bool pressOnTitle(int index)
    {
        QMenuBar* bar = window->menuBar();
        const QPoint centre = bar->actionGeometry(bar->actions().at(index)).center();
        return app->commands().openQuitPastSheet(window, bar->mapTo(window, centre));
    }
};

// Until a language is chosen the sheet cannot be put aside, but every usual
// way out ends the program: the program's event loop returns at once.
TEST_F(FirstRunQuitTest, QuitAndTheWindowManagersCloseEndTheProgramDuringTheFirstRunSheet)
{
    struct Way {
        const char* name;
        std::function<void(WelcomeSheet*)> leave;
    };
    const Way ways[] = {
        {"Ctrl+Q", [](WelcomeSheet* sheet) { QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier); }},
        // The close button of the sheet's frame, and Alt+F4, which the window manager turns into the same.
        {"close from the window manager", [](WelcomeSheet* sheet) {
             QCloseEvent close;
             QCoreApplication::sendEvent(sheet->windowHandle(), &close);
         }},
        {"File › Quit in the window's menu bar", [this](WelcomeSheet*) {
             ASSERT_TRUE(pressOnTitle(0));
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_TRUE(menu);
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action(Command::quit)).center());
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        open(std::nullopt);
        QPointer<WelcomeSheet> sheet = window->content()->welcomeSheet();
        ASSERT_TRUE(sheet);
        activate(sheet);

        // Neither Escape nor a close the program asks for puts the sheet aside.
        QTest::keyClick(sheet, Qt::Key_Escape);
        settle();
        ASSERT_TRUE(sheet && sheet->isVisible());

        const QPointer<MainWindow> shown = window;
        EXPECT_EQ(runProgramLoop([&] { way.leave(sheet); }), 0);
        EXPECT_TRUE(!shown || !shown->isVisible());
        EXPECT_TRUE(!sheet || !sheet->isVisible());
        EXPECT_FALSE(store().language().has_value()) << "nothing was chosen on the way out";
        app.reset();
        settle();
    }
}

// Behind the sheet, File opens under its title with Quit alone, at the
// title's start in either direction; nothing else in the window opens.
TEST_F(FirstRunQuitTest, FileOfTheWindowBehindTheSheetOffersQuitAloneUnderItsTitle)
{
    for (const std::optional<AppLanguage> language : {std::optional<AppLanguage>(), std::optional(AppLanguage::arabic)}) {
        SCOPED_TRACE(language ? "the tour in Arabic" : "the first run");
        open(language);
        store().setShowTutorial(true);
        waitFor([&] { return window->content()->welcomeSheet() && window->content()->welcomeSheet()->isVisible(); });

        EXPECT_FALSE(pressOnTitle(1)) << "Edit";
        EXPECT_FALSE(app->commands().openQuitPastSheet(window, window->rect().center())) << "the content";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        ASSERT_TRUE(pressOnTitle(0));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->actions(), QList<QAction*>{action(Command::quit)});
        QMenuBar* bar = window->menuBar();
        const QRect title = bar->actionGeometry(bar->actions().constFirst());
        const QRect shown = menu->geometry();
        EXPECT_GT(shown.top(), bar->mapToGlobal(title.bottomLeft()).y());
        if (language)
            EXPECT_EQ(shown.right(), bar->mapToGlobal(title.topRight()).x());
        else
            EXPECT_EQ(shown.left(), bar->mapToGlobal(title.topLeft()).x());
        menu->close();
        app.reset();
        settle();
    }
}

} // namespace
