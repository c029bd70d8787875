#pragma once

#include "library/TextRange.h"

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

    static bool equivalent(const QString& a, const QString& b);
    static bool contains(const QString& text, const QString& needle);

private:
    void prepare() const;

    QString m_text;
    mutable bool m_prepared = false;
    // The text decomposed one character (grapheme cluster) at a time, with the
    // cluster boundaries in both spellings so that a match maps back.
    mutable QString m_decomposed;
    mutable QList<qsizetype> m_boundaries;
    mutable QList<qsizetype> m_decomposedBoundaries;
};
