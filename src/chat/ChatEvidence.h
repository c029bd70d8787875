#pragma once

#include "library/LibraryRecords.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One quotable excerpt of the library, held for a question under its id and
// cited by that id and the index of one of its quotations. Lengths and offsets
// count characters as a reader sees them (grapheme clusters).
struct ChatEvidence {
    QString id;
    QString sourceID;
    QString title;
    qint64 volume = 0;
    qint64 page = 0;
    std::optional<qint64> passageID;
    std::optional<qint64> unitID;
    std::optional<qint64> position;
    std::optional<qint64> chapterID;
    QString text;
    QString relationship;
    QString editorialNote;
    qint64 offset = 0;
    std::optional<qint64> nextOffset;

    bool operator==(const ChatEvidence&) const = default;

    // Longest commentary excerpt, and how far before a query's match it starts.
    static constexpr qint64 chunkLength = 6000;
    static constexpr qint64 leadBeforeMatch = 500;

    // The whole passage, id "matn-<passage id>".
    static ChatEvidence matn(const Passage& passage, const QString& title);
    // A chunk of a unit's text from offset (clamped into the text), or from 500
    // characters before the first match of query when it is found. A unit with
    // a passage id that is no whole book page is a linked unit: its checked
    // excerpt is read when it has one, and its id names the passage.
    static ChatEvidence commentary(const Commentary& unit, std::optional<qint64> passageID, qint64 offset,
                                   const std::optional<QString>& query);

    // "<title> <volume>:<page>".
    QString citation() const;
    // The numbered spans a citation may pick; computed anew on every call.
    QStringList quotations() const;

    // Field names as keys; absent optionals are left out.
    QJsonObject toJson() const;
    // Absent when a required key is missing or of the wrong type.
    static std::optional<ChatEvidence> fromJson(const QJsonObject& object);
};

size_t qHash(const ChatEvidence& evidence, size_t seed = 0);
