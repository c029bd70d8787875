#pragma once

#include "library/LibraryRecords.h"

#include <QSet>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;
class PassageSearchIndex;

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

    // How many times this process opened a library or ran a statement on the
    // application's main thread, which the application itself never does: the
    // stores reach the repository through its actor.
    static qint64 mainThreadUses();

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

    // The neighbour of a passage, a linked unit or a book page in reading order;
    // none at either end.
    struct LinkedUnitStep {
        qint64 passageID = 0;
        qint64 unitID = 0;
        bool operator==(const LinkedUnitStep&) const = default;
    };
    struct BookPageStep {
        Commentary unit;
        std::optional<qint64> passageID;
        bool operator==(const BookPageStep&) const = default;
    };
    std::optional<Passage> adjacentPassage(qint64 position, bool forward);
    std::optional<LinkedUnitStep> adjacentLinkedUnit(const QString& sourceID, qint64 volume, qint64 page,
                                                     qint64 unitID, bool forward, qint64 nearPosition,
                                                     bool checkedOnly);
    std::optional<BookPageStep> adjacentBookPage(const QString& sourceID, qint64 unitID, bool forward,
                                                 qint64 nearPosition, bool checkedOnly);

    // The study chat's filtered searches. Their arguments come from a remote
    // model, so the limits are clamped (to 1...20 and 1...12).
    QList<Passage> chatPassages(const QString& query, std::optional<qint64> chapterID, std::optional<qint64> start,
                                std::optional<qint64> end, std::optional<qint64> volume, std::optional<qint64> page,
                                qint64 limit);
    QList<Commentary> chatCommentaries(const QString& query, const std::optional<QString>& sourceID,
                                       std::optional<qint64> chapterID, std::optional<qint64> start,
                                       std::optional<qint64> end, bool checkedOnly, qint64 limit);

    // Matn search in memory; the first call builds the index from every passage.
    QList<Passage> searchMatn(const QString& query, qint64 limit, bool exactOnly);
    MatnSearchResult searchMatnResult(const QString& query, qint64 limit, bool exactOnly);

    // Commentary search: the query as one phrase, else (unless exactOnly) the
    // best-scored of a broad candidate set. Throws CancelledError when the token
    // is set while the candidates are scored.
    QList<BookHit> searchBooks(const QString& query, const std::optional<QString>& sourceID, qint64 limit,
                               bool exactOnly, const std::shared_ptr<std::atomic_bool>& cancelled = {});

    // A word's roots from the roots database, else guessed among the dictionary's roots.
    DerivedRoots roots(const QString& word);
    // Entries filed under the word, then under its other roots, then found by the full-text phrase.
    QList<DictionaryEntry> dictionary(const QString& word, qint64 limit);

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

    QList<Commentary> unitsMatching(const QString& ftsQuery, const std::optional<QString>& sourceID, qint64 limit);

    sqlite3* m_db = nullptr;
    bool m_hasSourceNotes = false;
    // Built on the first matn search and kept: the library never changes.
    std::shared_ptr<const PassageSearchIndex> m_matnIndex;
    sqlite3* m_rootsDB = nullptr;
    // Every distinct root of the dictionary, loaded on the first root guess.
    std::optional<QSet<QString>> m_dictionaryRoots;
};
