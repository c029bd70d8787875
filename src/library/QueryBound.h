#pragma once

#include <QChar>
#include <QString>

// Texts handed to the library by the user or by a remote model (search
// queries, the chat's tool arguments) are cut to a bound before they reach a
// full-text statement or a scoring loop, so that a pasted book or a hostile
// argument costs no more than a long passage does. 4,000 UTF-16 code units
// hold any passage or commentary quotation a reader would search for several
// times over; a cut falls between words, so what is kept still matches as a
// phrase the text that held the whole.
namespace QueryBound {

inline constexpr qsizetype maximumLength = 4000;

inline QString bounded(const QString& text)
{
    if (text.size() <= maximumLength)
        return text;
    qsizetype end = maximumLength;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    if (!text.at(end).isSpace()) {
        // Back to the last blank, unless the whole kept text is one word.
        qsizetype blank = end - 1;
        while (blank > 0 && !text.at(blank).isSpace())
            --blank;
        if (blank > 0)
            end = blank;
    }
    return text.left(end);
}

} // namespace QueryBound
