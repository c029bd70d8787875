#pragma once

#include "chat/ChatEvidence.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Evidence held for a question, by id.
using ChatEvidenceMap = QHash<QString, ChatEvidence>;

// Where the reader was when the question was asked.
struct ChatReadingContext {
    qint64 passageID = 0;
    QString activeSourceID = QStringLiteral("matn");
    std::optional<qint64> focusedUnitID;
    QList<Commentary> visibleUnits;
    QMap<QString, qint64> viewportUnitIDs; // pane id to the unit at its reading point
    bool checkedOnly = false;

    bool operator==(const ChatReadingContext&) const = default;
};

struct ChatCitation {
    QString evidenceID;
    QString quote; // the library's exact wording

    bool operator==(const ChatCitation&) const = default;
};

struct ChatAnswerBlock {
    QString text;
    QList<ChatCitation> citations;

    bool operator==(const ChatAnswerBlock&) const = default;
};

// A verified answer: every citation's quote is the wording of the evidence it names.
struct ChatAnswer {
    bool insufficientEvidence = false;
    QList<ChatAnswerBlock> blocks;
    QList<ChatEvidence> evidence; // the cited items, each once, in order of first citation

    bool operator==(const ChatAnswer&) const = default;

    static constexpr qsizetype maxBlocks = 12;
    static constexpr qsizetype maxCitations = 8;

    // The answer with the evidence its blocks cite, or StudyChatError::invalidCitations
    // naming the first fault.
    ChatAnswer validated(const ChatEvidenceMap& evidence) const;

    // "insufficientEvidence" and "blocks" only; reading leaves evidence empty.
    QJsonObject toJson() const;
    static std::optional<ChatAnswer> fromJson(const QJsonObject& object);
};

struct ChatHistoryTurn {
    QString question;
    QString contextLabel;
    ChatAnswer answer;

    bool operator==(const ChatHistoryTurn&) const = default;
};

// The model's structured output: citations by evidence id and quotation index.
struct ChatAnswerDraft {
    struct Citation {
        QString evidenceID;
        qint64 quoteIndex = 0;
        bool operator==(const Citation&) const = default;
    };
    struct Block {
        QString text;
        QList<Citation> citations;
        bool operator==(const Block&) const = default;
    };

    bool insufficientEvidence = false;
    QList<Block> blocks;

    bool operator==(const ChatAnswerDraft&) const = default;

    // Every key required, of its type; other keys ignored. Absent for anything else.
    static std::optional<ChatAnswerDraft> fromJson(const QByteArray& utf8);

    // Each index replaced by its quotation, then validated; fails with
    // StudyChatError::invalidCitations.
    ChatAnswer resolved(const ChatEvidenceMap& evidence) const;
};

size_t qHash(const ChatCitation& citation, size_t seed = 0);
size_t qHash(const ChatAnswerBlock& block, size_t seed = 0);
