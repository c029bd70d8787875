#include "CommandsFixture.h"

#include "app/ContentView.h"
#include "app/WelcomeSheet.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

namespace {

using FirstRunQuitTest = CommandsFixture;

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
        QTimer::singleShot(0, sheet, [&] { way.leave(sheet); });
        // A way that does nothing is stopped here and fails the test.
        QTimer failSafe;
        failSafe.setSingleShot(true);
        QObject::connect(&failSafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        failSafe.start(3000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        failSafe.stop();
        EXPECT_TRUE(!shown || !shown->isVisible());
        EXPECT_TRUE(!sheet || !sheet->isVisible());
        EXPECT_FALSE(store().language().has_value()) << "nothing was chosen on the way out";
        app.reset();
        settle();
    }
}

} // namespace
