#pragma once

#include "library/LibraryRecords.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// The only door to the library and roots databases, both opened read-only.
// A plain synchronous class: the rest of the program reaches it through a
// LibraryActor, which runs its calls one at a time off the main thread.
class LibraryRepository {
public:
    // Throws LibraryError: missingDatabase without a path, database when the
    // file cannot be opened. A roots database that cannot be opened is ignored.
    explicit LibraryRepository(const std::optional<QString>& path,
                               const std::optional<QString>& rootsPath = bundledRootsURL());
    ~LibraryRepository();
    LibraryRepository(const LibraryRepository&) = delete;
    LibraryRepository& operator=(const LibraryRepository&) = delete;

    static std::optional<QString> bundledURL();
    static std::optional<QString> bundledRootsURL();

    QList<Chapter> chapters();
    QList<BookSource> sources();
    QList<Passage> passages(qint64 chapterID);
    std::optional<Passage> passage(qint64 id);
    QList<qint64> migratedPassageIDs(const QList<qint64>& ids);
    QList<Passage> savedPassages(const QList<qint64>& ids);
    QList<Commentary> commentaries(qint64 passageID);
    std::optional<Commentary> unit(qint64 id);
    QList<Commentary> units(const QString& sourceID, qint64 volume, qint64 page);
    QList<qint64> passageIDs(qint64 unitID);
    LibraryStatistics statistics();

    bool hasSourceNotes() const { return m_hasSourceNotes; }
    bool hasRootsDatabase() const { return m_rootsDB != nullptr; }

    // One value bound to a "?" placeholder.
    using Argument = std::variant<QString, qint64>;

    // Read access to the current row of a statement.
    class Row {
    public:
        explicit Row(sqlite3_stmt* statement) : m_statement(statement) {}
        qint64 integer(int column) const;
        QString text(int column) const;
        bool isNull(int column) const;

    private:
        sqlite3_stmt* m_statement;
    };

    // Prepares, binds, steps and finalizes one statement; throws LibraryError
    // with SQLite's message on any failure, keeping the handles usable.
    template <typename T>
    QList<T> rows(const QString& sql, const QList<Argument>& arguments, const std::function<T(const Row&)>& map,
                  sqlite3* handle = nullptr)
    {
        QList<T> result;
        forEachRow(sql, arguments, handle, [&](const Row& row) { result.append(map(row)); });
        return result;
    }

    QString passageColumns() const;
    static Passage passageRow(const Row& row);
    static Commentary commentaryRow(const Row& row, bool linked);

private:
    void forEachRow(const QString& sql, const QList<Argument>& arguments, sqlite3* handle,
                    const std::function<void(const Row&)>& visit);
    qint64 singleCount(const QString& sql);

    sqlite3* m_db = nullptr;
    bool m_hasSourceNotes = false;
    sqlite3* m_rootsDB = nullptr;
};
