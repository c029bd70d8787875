#pragma once

#include <QtGlobal>

#include <algorithm>

// A stretch of a QString in UTF-16 code units, the unit of every range the
// program stores or draws.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool isEmpty() const { return length == 0; }

    // True when the two share at least one code unit; touching ends do not.
    bool intersects(const TextRange& other) const { return std::max(start, other.start) < std::min(end(), other.end()); }
    TextRange united(const TextRange& other) const
    {
        return between(std::min(start, other.start), std::max(end(), other.end()));
    }

    static TextRange between(qsizetype start, qsizetype end) { return TextRange{start, end - start}; }

    friend bool operator==(const TextRange&, const TextRange&) = default;
};
