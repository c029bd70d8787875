#pragma once

#include "library/TextRange.h"
#include "reader/Tone.h"
#include "state/Annotation.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CommentarySource;

// What decides the colouring of one text of the library.
struct ReadingTextInputs {
    QString text;
    // The passage whose quoted wording is coloured; none for the matn itself.
    std::optional<QString> matn;
    // "matn", a commentary or gloss id, or none.
    std::optional<QString> sourceID;
    // The whole text is matn: red throughout.
    bool isMatn = false;
    // The lemmas this commentary's gloss takes up.
    QStringList glossed;
    // Notes and highlights, ranges in UTF-16 code units of text.
    QList<AnnotationMark> marks;

    bool operator==(const ReadingTextInputs&) const = default;
};

// One stretch of the text drawn differently from the base colour.
struct ReadingSpan {
    enum class Role {
        matnQuotation, // matn wording quoted in a commentary: matn red
        sourceTone,    // wording a gloss takes up: its commentary's tone
        note,          // a note: thick underline and a faint background
        highlight,     // a highlight: background only
    };

    TextRange range;
    Role role = Role::matnQuotation;
    Tone tone;
    bool bold = false;

    bool operator==(const ReadingSpan&) const = default;
};

// The spans to draw, in drawing order: a later span wins where two overlap.
// Tones first, then matn quotations, then the marks in list order, each mark
// clipped to the text and left out when nothing of it remains. Runs the
// quotation highlighter; pure.
QList<ReadingSpan> readingSpans(const ReadingTextInputs& inputs, const CommentarySource& commentaries);

// Spans of recent texts, so that scrolling back or reopening a passage does not
// run the highlighter again. A hit is checked against the whole of its inputs:
// two texts whose hashes collide each get their own spans.
class ReadingSpanCache {
public:
    using Hasher = std::function<size_t(const ReadingTextInputs&)>;

    explicit ReadingSpanCache(qsizetype capacity = 200, Hasher hasher = hash);

    // The one the views share.
    static ReadingSpanCache& shared();

    QList<ReadingSpan> spans(const ReadingTextInputs& inputs, const CommentarySource& commentaries);

    // How many times spans were built rather than found.
    qint64 builds() const { return m_builds; }

    static size_t hash(const ReadingTextInputs& inputs);

private:
    struct Key {
        size_t hash = 0;
        ReadingTextInputs inputs;
        // Which sources are glosses decides the tones.
        QHash<QString, QString> glossBases;

        bool operator==(const Key& other) const
        {
            return inputs == other.inputs && glossBases == other.glossBases;
        }
        friend size_t qHash(const Key& key, size_t seed = 0) { return key.hash ^ seed; }
    };

    QCache<Key, QList<ReadingSpan>> m_cache;
    Hasher m_hasher;
    qint64 m_builds = 0;
};
