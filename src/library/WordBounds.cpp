#include "library/WordBounds.h"

#include "library/ArabicLetters.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <initializer_list>

namespace {

// The scalar starting at a position, and where the next one starts; a lone
// surrogate stands for itself.
char32_t scalarAt(const QString& text, qsizetype at, qsizetype& next)
{
    const char16_t unit = text[at].unicode();
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        next = at + 2;
        return QChar::surrogateToUcs4(unit, text[at + 1].unicode());
    }
    next = at + 1;
    return unit;
}

// The scalar ending at a position, and where it starts.
char32_t scalarBefore(const QString& text, qsizetype end, qsizetype& start)
{
    const char16_t unit = text[end - 1].unicode();
    if (QChar::isLowSurrogate(unit) && end >= 2 && text[end - 2].isHighSurrogate()) {
        start = end - 2;
        return QChar::surrogateToUcs4(text[end - 2].unicode(), unit);
    }
    start = end - 1;
    return unit;
}

bool outsideWords(char32_t c) { return ArabicLetters::kindOf(c) == ArabicLetters::Kind::other; }

} // namespace

namespace WordBounds {

TextRange trimmed(const QString& text, const TextRange& range)
{
    qsizetype start = std::clamp<qsizetype>(range.start, 0, text.size());
    qsizetype end = std::clamp<qsizetype>(range.end(), start, text.size());

    // At the start: a scalar outside words goes with the marks after it.
    while (start < end) {
        qsizetype next = start;
        if (!outsideWords(scalarAt(text, start, next)))
            break;
        start = next;
        while (start < end && ArabicLetters::isMark(scalarAt(text, start, next)))
            start = next;
    }
    // At the end: the marks go with the scalar they ride on, which decides.
    while (end > start) {
        qsizetype base = end;
        char32_t c = 0;
        do {
            c = scalarBefore(text, base, base);
        } while (base > start && ArabicLetters::isMark(c));
        if (!outsideWords(c))
            break;
        end = base;
    }
    return TextRange::between(start, end);
}

TextRange wordAt(const QString& text, qsizetype index)
{
    const qsizetype size = text.size();
    index = std::clamp<qsizetype>(index, 0, size);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    for (const qsizetype at : {index, index - 1}) {
        if (at < 0 || at >= size)
            continue;
        finder.setPosition(at + 1);
        qsizetype end = finder.isAtBoundary() ? at + 1 : finder.toNextBoundary();
        finder.setPosition(at);
        const qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
        if (end < 0)
            end = size;
        const TextRange word = trimmed(text, TextRange::between(std::max<qsizetype>(start, 0), end));
        if (!word.isEmpty())
            return word;
    }
    return TextRange{index, 0};
}

} // namespace WordBounds
