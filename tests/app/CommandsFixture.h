#pragma once

#include "AppTest.h"

#include "app/AppCommands.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QCoroTask>

// An application on the fake library with one main window shown, active and
// started; no release feed and a key store that holds no key.
class CommandsFixture : public AppTest {
protected:
    using Command = AppCommands::Command;

    std::unique_ptr<SorvikApp> app;
    MainWindow* window = nullptr;

    static SettingsForm::KeyStore noKey()
    {
        return {[]() -> QCoro::Task<bool> { co_return false; }, [](QString) -> QCoro::Task<bool> { co_return true; }};
    }

    void open(std::optional<AppLanguage> language = AppLanguage::english)
    {
        SorvikApp::Services services;
        services.releaseFeed = {QString()};
        services.keyStore = noKey();
        app = std::make_unique<SorvikApp>(makeStore(language), services);
        window = app->newWindow();
        waitFor([&] { return !store().loading(); });
        activate(window);
        settle();
    }

    static void activate(QWidget* window)
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    StudyStore& store() const { return app->store(); }
    QAction* action(Command command) const { return app->commands().action(command); }

    void TearDown() override
    {
        app.reset();
        AppTest::TearDown();
    }
};
