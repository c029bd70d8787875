#pragma once

#include <QString>

// The settings keys the study store reads and writes.
namespace StudyStoreKeys {
inline const QString language = QStringLiteral("appLanguage");
inline const QString appearance = QStringLiteral("appAppearance");
inline const QString recentSearches = QStringLiteral("recentSearches");
inline const QString sessions = QStringLiteral("readingSessions");
inline const QString savedIDs = QStringLiteral("savedPassageIDs");
inline const QString lastPassageID = QStringLiteral("lastPassageID");
inline const QString wasReading = QStringLiteral("wasReading");
} // namespace StudyStoreKeys
