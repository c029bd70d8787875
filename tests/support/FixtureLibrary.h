#pragma once

#include "library/LibraryRepository.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A small library (and optionally a roots database) built in a temporary folder
// by the same builder as the shipped sample, from SQL the test writes.
class FixtureLibrary {
public:
    // alterSql runs after the build, to take the finished library apart
    // (drop a table, damage a column) the way a broken file would be.
    explicit FixtureLibrary(const QString& librarySql, const std::optional<QString>& rootsSql = std::nullopt,
                            const QString& alterSql = QString());

    QString path() const { return m_libraryPath; }
    std::optional<QString> rootsPath() const { return m_rootsPath; }
    QString folder() const { return m_dir.path(); }

    std::unique_ptr<LibraryRepository> open() const;

    // A few chapters and passages, all four commentaries, links of every status,
    // notes, a legacy map, a dictionary: enough for most library tests.
    static QString standardSql();

private:
    QTemporaryDir m_dir;
    QString m_libraryPath;
    std::optional<QString> m_rootsPath;
};
