#include "AppTest.h"

#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/NavigationStack.h"
#include "reader/ReaderState.h"
#include "reader/ReaderToolBar.h"
#include "reader/ReaderView.h"
#include "screens/WordStudyView.h"

#include <QToolBar>

namespace {

class ReaderRouteTest : public AppTest {
protected:
    std::unique_ptr<SorvikApp> app;

    void TearDown() override
    {
        app.reset();
        AppTest::TearDown();
    }
};

} // namespace

TEST_F(ReaderRouteTest, TheReaderRouteShowsTheReaderItsToolbarAndTitle)
{
    app = makeApp();
    MainWindow* window = app->newWindow();
    settle();
    waitFor([&] { return !app->store().loading(); });
    StudyStore& store = app->store();

    QCoro::waitFor(store.open(library->matn[0]));
    settle();
    NavigationStack* stack = window->content()->stack();
    auto* reader = qobject_cast<ReaderView*>(stack->currentWidget());
    ASSERT_TRUE(reader);
    QPointer<QToolBar> bar = reader->toolBar();
    EXPECT_EQ(bar->parentWidget(), window);
    EXPECT_FALSE(bar->isHidden());
    // Laid out in the window's toolbar row, above the screens.
    EXPECT_LE(bar->geometry().bottom(), window->centralWidget()->geometry().top());
    EXPECT_GT(bar->width(), 0);
    EXPECT_EQ(window->windowTitle(), library->matn[0].chapterTitle);

    // The title follows the passage while the reader stays.
    QCoro::waitFor(store.open(library->matn[3]));
    settle();
    EXPECT_EQ(stack->currentWidget(), reader);
    EXPECT_EQ(window->windowTitle(), library->matn[3].chapterTitle);

    // A look-up opens the word-study sheet over the window.
    reader->state().setSelectedWord(WordSelection{QStringLiteral("الماء")});
    settle();
    ASSERT_TRUE(qobject_cast<WordStudyView*>(reader->wordSheet()));
    reader->wordSheet()->reject();
    settle();

    // Home again: no reader toolbar in the window.
    window->backAction()->trigger();
    settle();
    EXPECT_TRUE(!bar || !bar->isVisible());
    EXPECT_TRUE(!bar || bar->parentWidget() != window);
}
