/*
 * Builds a StudyStore on temporary files for a test to drive from outside. startedStore() waits
 * until start-up has ended and then empties the fake's call log, so later checks see just the
 * calls that came after. A test that releases a held answer runs settle() before it looks at the
 * store.
 */
#pragma once

#include "support/FakeStudyLibrary.h"
#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "settings/Defaults.h"
#include "state/StudyStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <memory>

// A study store on its own settings and notes file whose library is a
// FakeStudyLibrary; meaning search goes to the same fake.
class FakeLibraryStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Needs a path from dir, so dir must stay declared above it.
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    std::shared_ptr<FakeStudyLibrary> library = std::make_shared<FakeStudyLibrary>();
    int opens = 0;

    StudyStore::Services services()
    {
        StudyStore::Services services;
        services.openLibrary = [this] {
            ++opens;
            return QtFuture::makeReadyFuture<StudyStore::Repository>(library);
        };
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        // Copies the pointer now, while openLibrary reads the member when it runs; a test that
        // swaps the library must do so before services() is called for both to agree.
        services.searchMeaning = [library = library](QString query, qsizetype limit,
                                                     std::shared_ptr<std::atomic_bool> cancelled) {
            return meaningOf(library, std::move(query), limit, std::move(cancelled));
        };
        return services;
    }

    // A store that has started against the fake library.
    std::unique_ptr<StudyStore> startedStore()
    {
        auto store = std::make_unique<StudyStore>(defaults, services());
        QCoro::waitFor(store->start());
        EXPECT_EQ(store->repository(), library);
        library->calls.clear();
        return store;
    }

    // Lets the answers already released reach the waiting operations.
    static void settle()
    {
        // One pass can resume a coroutine that posts further events, so a single pass might stop
        // short.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        AppLanguages::setCurrent(AppLanguage::english);
        AppAppearances::apply(AppAppearance::system);
    }

private:
    // Takes its parameters by value because the coroutine frame must keep them alive while the
    // answer is held back.
    static QCoro::Task<QList<VectorIndex::Match>> meaningOf(std::shared_ptr<FakeStudyLibrary> library, QString query,
                                                            qsizetype limit,
                                                            std::shared_ptr<std::atomic_bool> cancelled)
    {
        co_return co_await library->meaning(query, limit, cancelled);
    }
};
