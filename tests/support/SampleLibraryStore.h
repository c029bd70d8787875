#pragma once

#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "settings/Defaults.h"
#include "state/StudyStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

// The shipped sample library behind a started store, as the application has
// it, on its own settings and notes file.
class SampleLibraryStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    std::unique_ptr<StudyStore> store = [this] {
        StudyStore::Services services = StudyStore::Services::standard();
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        auto made = std::make_unique<StudyStore>(defaults, services);
        QCoro::waitFor(made->start());
        return made;
    }();

    void SetUp() override { ASSERT_EQ(store->error(), std::nullopt); }

    void TearDown() override
    {
        store.reset();
        AppLanguages::setCurrent(AppLanguage::english);
        AppAppearances::apply(AppAppearance::system);
    }
};
