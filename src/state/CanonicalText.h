#pragma once

#include "library/TextRange.h"
#include "state/TextClusters.h"

#include <QList>
#include <QString>

#include <optional>

// A text searched the way the reader expects to find wording again: canonically
// equivalent spellings are equal (a composed hamza or madda and its letter plus
// mark, marks typed in either order), and a match never splits a letter from
// its marks, so "ب" is not found inside "بَ".
// The text is prepared for searching on the first find and the preparation is
// kept, so one CanonicalText serves every quote looked for in one text.
class CanonicalText {
public:
    explicit CanonicalText(const QString& text);

    const QString& text() const { return m_text; }

    // The first occurrence that starts at or after `from` (a UTF-16 index of the
    // text), as a range of the text; its length may differ from the needle's own
    // when another spelling matched. An empty needle is never found.
    std::optional<TextRange> find(const QString& needle, qint64 from = 0) const;

    // The first occurrence at or after `from`, ignoring diacritics: both sides
    // are decomposed and lose their non-spacing marks, as below, while letter
    // case still counts.
    std::optional<TextRange> findIgnoringMarks(const QString& needle, qint64 from = 0) const;

    // The first occurrence at or after `from`, ignoring letter case and
    // diacritics: both sides are decomposed and lose their non-spacing marks
    // (so a hamza or madda on alef is ignored, while alef wasla, alef maksura
    // and tatweel are letters of their own) and are case-folded. The range
    // covers whole characters of the text, with any marks they carry.
    std::optional<TextRange> findIgnoringCaseAndMarks(const QString& needle, qint64 from = 0) const;

    // The text's characters, the index that both finds map their matches back through.
    const TextClusters& clusters() const;

    static bool equivalent(const QString& a, const QString& b);
    static bool contains(const QString& text, const QString& needle);

private:
    // The text respelled one character at a time, with where each character
    // starts in the respelling, so that a match in it maps back to characters.
    struct Spelling {
        QString text;
        QList<qsizetype> starts;
    };
    template<typename Respell>
    static Spelling spelled(const TextClusters& clusters, Respell respell);
    std::optional<TextRange> findIn(const Spelling& spelling, const QString& wanted, qint64 from) const;

    QString m_text;
    mutable std::optional<TextClusters> m_clusters;
    mutable std::optional<Spelling> m_decomposed;
    mutable std::optional<Spelling> m_unmarked;
    mutable std::optional<Spelling> m_folded;
};
