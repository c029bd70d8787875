#pragma once

#include <QtGlobal>

// A stretch of a QString in UTF-16 code units, the unit of every range the
// program stores or draws.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool isEmpty() const { return length == 0; }

    static TextRange between(qsizetype start, qsizetype end) { return TextRange{start, end - start}; }

    friend bool operator==(const TextRange&, const TextRange&) = default;
};
