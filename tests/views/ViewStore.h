#pragma once

#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "settings/Defaults.h"
#include "state/StudyStore.h"
#include "views/InterfaceLanguage.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A study store on its own settings and notes file, never started: the shared
// views only read its settings. Puts the application's language, direction
// and appearance back afterwards.
class ViewStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<StudyStore> store = makeStore();

    std::unique_ptr<StudyStore> makeStore()
    {
        StudyStore::Services services;
        services.openLibrary = [] { return QFuture<StudyStore::Repository>(); };
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        return std::make_unique<StudyStore>(defaults, services);
    }

    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        store.reset();
        AppLanguages::setCurrent(AppLanguage::english);
        applyInterfaceLanguage(AppLanguage::english);
        QApplication::setPalette(AppAppearances::lightPalette());
        settle();
    }
};
