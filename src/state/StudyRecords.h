#pragma once

#include "library/LibraryRecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

// The records the study store keeps and the sidebar lists. Dates travel in JSON
// as seconds since 2001-01-01 00:00:00 UTC (with fraction), UUIDs as upper-case
// canonical text; every key is required when reading.

// One remembered search; the same entry as another when scope and query agree.
struct RecentSearch {
    QString query;
    QString scope; // raw value of the SearchScope it ran in
    QDateTime date;

    QString id() const { return scope + QLatin1Char('|') + query; }
    bool operator==(const RecentSearch&) const = default;

    QJsonObject toJson() const;
    static std::optional<RecentSearch> fromJson(const QJsonObject& object);
};

// One stretch of reading.
struct ReadingSession {
    QUuid id;
    QDateTime started;
    QDateTime updated;
    qint64 firstPassageID = 0;
    qint64 lastPassageID = 0;
    QString chapterTitle;
    QString lastText;
    qint64 passageCount = 1;

    bool operator==(const ReadingSession&) const = default;

    QJsonObject toJson() const;
    static std::optional<ReadingSession> fromJson(const QJsonObject& object);
};

// One entry of the main window's navigation path: the reader, a chapter's list
// of passages, or a commentary book page.
struct Route {
    struct Reader {
        bool operator==(const Reader&) const = default;
    };
    std::variant<Reader, Chapter, BookHit> destination;

    static Route reader() { return Route{Reader{}}; }
    static Route chapter(const Chapter& chapter) { return Route{chapter}; }
    static Route page(const BookHit& hit) { return Route{hit}; }

    bool isReader() const { return std::holds_alternative<Reader>(destination); }
    bool operator==(const Route&) const = default;
};

// Seconds since 2001-01-01 00:00:00 UTC, the JSON form of a date.
double referenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);

size_t qHash(const RecentSearch& value, size_t seed = 0);
size_t qHash(const ReadingSession& value, size_t seed = 0);
size_t qHash(const Route& value, size_t seed = 0);
