#pragma once

#include "library/TextRange.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// A text seen as the characters a reader perceives (extended grapheme
// clusters): a letter with its vowel marks is one character, and so is a
// carriage return followed by a line feed. Every length, cut and offset that
// is counted in characters goes through this index; ranges it hands out are
// UTF-16 ranges of the original text, which is never rewritten.
class TextClusters {
public:
    explicit TextClusters(const QString& text);

    const QString& text() const { return m_text; }

    // The number of characters.
    qsizetype size() const { return m_starts.size() - 1; }
    bool isEmpty() const { return size() == 0; }

    // Where character `index` starts in UTF-16 code units; start(size()) is
    // the length of the text.
    qsizetype start(qsizetype index) const { return m_starts.at(index); }
    QStringView at(qsizetype index) const;
    // Every character's start, then the text's length: size() + 1 entries, ascending.
    const QList<qsizetype>& starts() const { return m_starts; }

    // Whitespace by the character's first code point (Unicode White_Space,
    // line breaks included), so a blank carrying a stray mark still counts.
    bool isWhitespace(qsizetype index) const;

    // The character that holds UTF-16 offset `offset`; size() at or past the end.
    qsizetype indexAt(qsizetype offset) const;

    // The UTF-16 range of `count` characters from `first`, both clamped to the
    // text; a negative count runs to the end.
    TextRange range(qsizetype first, qsizetype count = -1) const;
    QString mid(qsizetype first, qsizetype count = -1) const;

    // The characters [first, end) without whitespace at either end, as
    // character indexes; first == end when nothing is left.
    std::pair<qsizetype, qsizetype> trimmed(qsizetype first, qsizetype end) const;

private:
    QString m_text;
    QList<qsizetype> m_starts;
};

// The same counts and cuts for a text used once.
qsizetype characterCount(const QString& text);
// The first `count` characters from `first` (clamped; a negative count runs on to the end).
QString characterSlice(const QString& text, qsizetype first, qsizetype count = -1);
// The text without whitespace characters at either end.
QString trimmedCharacters(const QString& text);
// Whether the text has more than `limit` characters. Counts no further than
// one past the limit, so a pasted megabyte costs no more than a short text.
bool exceedsCharacters(const QString& text, qsizetype limit);
// The text cut to at most `characters` whole characters and `units` UTF-16
// code units, with "…" after them when anything was left out. Reads no further
// than the bound, so echoing a pasted book, or one letter under thousands of
// marks, costs what a short text does. A first character longer than `units`
// leaves only the "…".
QString boundedText(const QString& text, qsizetype characters, qsizetype units);
// Whether the text is only whitespace characters (or empty), as trimming sees
// them; stops at the first other character.
bool isBlankText(const QString& text);
// Every run of whitespace characters as one blank, none at either end.
QString collapsedWhitespace(const QString& text);
