#pragma once

#include "state/Defaults.h"
#include "state/StudyStore.h"

#include <QTemporaryDir>

#include <memory>

// A study store whose settings and notes live in a throw-away folder.
struct ScreenStore {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    std::unique_ptr<StudyStore> store = [this] {
        StudyStore::Services services = StudyStore::Services::standard();
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        return std::make_unique<StudyStore>(defaults, services);
    }();
};
