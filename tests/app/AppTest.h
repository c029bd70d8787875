#pragma once

#include "app/SorvikApp.h"
#include "support/AwaitTask.h"
#include "support/FakeLibraryStore.h"
#include "views/InterfaceLanguage.h"

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

// A study store on the fake library, not started yet (the first window
// shown starts it), with the application's language, direction and
// appearance put back after each test.
class AppTest : public FakeLibraryStore {
protected:
    std::unique_ptr<StudyStore> makeStore(std::optional<AppLanguage> language = AppLanguage::english)
    {
        auto store = std::make_unique<StudyStore>(defaults, services());
        store->setLanguage(language);
        return store;
    }

    // An application over a new store; its windows are its own.
    std::unique_ptr<SorvikApp> makeApp(std::optional<AppLanguage> language = AppLanguage::english)
    {
        return std::make_unique<SorvikApp>(makeStore(language));
    }

    // Generous: a sanitized run on a machine whose every core is busy is slow,
    // and a state reached early ends the wait at once.
    static void waitFor(const std::function<bool()>& condition)
    {
        EXPECT_TRUE(QTest::qWaitFor(condition, 10000));
    }

    void TearDown() override
    {
        // Sheets and alerts still open belong to windows already gone.
        settle();
        applyInterfaceLanguage(AppLanguage::english);
        FakeLibraryStore::TearDown();
        settle();
    }
};
