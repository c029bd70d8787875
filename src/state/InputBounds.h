#pragma once

#include "library/TextRange.h"

#include <QString>
#include <QStringView>

// How much text a field takes: at most `characters` characters (grapheme
// clusters), each carrying at most `marks` code points after its first (its
// combining marks, or the joined parts of an emoji). Laying text out costs
// about as much as its code points, and a character under thousands of
// stacked marks costs far more; bounding both keeps every layout of a field's
// text, and of what is made from it, short whatever is pasted.
struct InputBounds {
    qsizetype characters = 0;
    qsizetype marks = 0;
};

// More than any script stacks on one letter: a vowelled Arabic letter carries
// two or three marks, a Hebrew one with its points and accents up to five.
inline constexpr qsizetype marksPerCharacter = 8;

// A search query: room for a pasted passage several times over, while the
// library searches no more than its first 4,000 code units.
inline constexpr InputBounds searchQueryBounds{1000, marksPerCharacter};

// What a bounded edit left out.
struct InputCut {
    // Characters past the length.
    bool characters = false;
    // Marks past a character's bound.
    bool marks = false;

    bool any() const { return characters || marks; }
    InputCut& operator|=(const InputCut& other)
    {
        characters |= other.characters;
        marks |= other.marks;
        return *this;
    }
    friend bool operator==(const InputCut&, const InputCut&) = default;
};

struct BoundedInsertion {
    // What is kept of the insertion.
    QString text;
    InputCut cut;
};

// What of `inserted` may stand between `before` and `after`, which are left as
// they are: its start, without the marks past a character's bound and the
// characters past the length. Text within the bounds comes back unchanged.
// Reads a pasted megabyte once, and keeps no more of it than fits.
BoundedInsertion boundedInsertion(QStringView before, QStringView inserted, QStringView after, InputBounds bounds);

// The allowed start of a whole text.
BoundedInsertion boundedInput(QStringView text, InputBounds bounds);

// The part of `current` that an edit put in place of a part of `previous`:
// what lies between their common start and their common end, the end taken no
// further than `cursor`, where typing and pasting leave it. Never splits a
// character outside the basic plane.
TextRange insertedRange(QStringView previous, QStringView current, qsizetype cursor);
