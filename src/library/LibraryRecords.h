#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The plain records the library is read into. Equality is member-wise over every
// stored field, so the stores notify only when a list really changes.

struct Chapter {
    qint64 id = 0;
    QString title;
    qint64 count = 0;

    bool operator==(const Chapter&) const = default;

    QJsonObject toJson() const;
    // Absent when any of "id", "title", "count" is missing or of the wrong type.
    static std::optional<Chapter> fromJson(const QJsonObject& object);
};

struct Passage {
    qint64 id = 0;
    qint64 chapterID = 0;
    QString chapterTitle;
    qint64 position = 0;
    QString text;
    qint64 volume = 0;
    qint64 page = 0;
    QString editorialNote;
    QString citationSourceID = QStringLiteral("matn");

    bool operator==(const Passage&) const = default;
    QString citation() const;
};

struct BookSource {
    QString id;
    QString title;
    QString author;
    std::optional<QUrl> url;
    QString version;
    QString note;

    bool operator==(const BookSource&) const = default;
};

struct Commentary {
    qint64 id = 0;
    QString sourceID;
    QString title;
    QString author;
    qint64 volume = 0;
    qint64 page = 0;
    QString text;
    std::optional<qint64> parentID;
    QString evidence;
    QString method;
    QString status = QStringLiteral("unreviewed");
    QString reviewNote;
    QString sourceExcerpt;
    bool isBookPage = false;

    bool operator==(const Commentary&) const = default;
    // Source-checked or reviewed: a link a reader who asks for checked links only sees.
    bool isChecked() const;
    QString citation() const;
    QString displayText() const;
    // English label of the link; shown through the interface-text lookup.
    QString relationship() const;
};

struct DictionaryEntry {
    qint64 id = 0;
    QString headword;
    QString text;
    qint64 volume = 0;
    qint64 page = 0;

    bool operator==(const DictionaryEntry&) const = default;
};

struct BookHit {
    Commentary unit;
    QList<qint64> passageIDs;

    qint64 id() const { return unit.id; }
    bool operator==(const BookHit&) const = default;
};

struct LibraryStatistics {
    qint64 passages = 0;
    qint64 linkedPassages = 0;
    qint64 dictionaryEntries = 0;
    qint64 sourcePages = 0;
    qint64 links = 0;
    qint64 sourceCheckedLinks = 0;
};

enum class PassageMatchKind { exact, similar, none };

struct MatnSearchResult {
    QList<Passage> passages;
    PassageMatchKind kind = PassageMatchKind::none;

    bool operator==(const MatnSearchResult&) const = default;
};

struct DerivedRoots {
    QStringList roots;
    bool isGuess = false;

    bool operator==(const DerivedRoots&) const = default;
    static const DerivedRoots& none();
};

size_t qHash(const Chapter& value, size_t seed = 0);
size_t qHash(const Passage& value, size_t seed = 0);
size_t qHash(const BookSource& value, size_t seed = 0);
size_t qHash(const Commentary& value, size_t seed = 0);
size_t qHash(const DictionaryEntry& value, size_t seed = 0);
size_t qHash(const BookHit& value, size_t seed = 0);
