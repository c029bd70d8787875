#include "state/InputBounds.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// What one character keeps of the insertion.
struct Piece {
    qsizetype start;
    qsizetype end;
    // The whole character lies in the insertion, so it may be left out whole.
    bool whole;
};

qsizetype codePoints(QStringView text)
{
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    }
    return count;
}

// Where the code point that ends at `end` starts.
qsizetype previousCodePoint(QStringView text, qsizetype end)
{
    if (end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate())
        return end - 2;
    return end - 1;
}

// One pass over the joined text. What a cut leaves can join into a character
// of its own (a mark after a character left out joins the one before it),
// which only a further pass sees.
BoundedInsertion cutOnce(QStringView before, QStringView inserted, QStringView after, InputBounds bounds)
{
    QString joined;
    joined.reserve(before.size() + inserted.size() + after.size());
    joined.append(before).append(inserted).append(after);
    const QStringView text(joined);
    const qsizetype start = before.size();
    const qsizetype end = start + inserted.size();

    BoundedInsertion result;
    QList<Piece> pieces;
    qsizetype characters = 0;
    qsizetype wholePieces = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, joined);
    for (qsizetype from = 0, to = finder.toNextBoundary(); to > 0; from = to, to = finder.toNextBoundary()) {
        if (to <= start || from >= end) {
            ++characters;
            continue;
        }
        const bool whole = from >= start && to <= end;
        if (whole && wholePieces == bounds.characters) {
            // Past the length whatever else is kept: a pasted book is read,
            // never held piece by piece.
            result.cut.characters = true;
            continue;
        }
        ++characters;
        wholePieces += whole ? 1 : 0;
        const qsizetype keptFrom = std::max(from, start);
        qsizetype keptTo = std::min(to, end);
        // The insertion's last marks on this character go first.
        for (qsizetype excess = codePoints(text.sliced(from, to - from)) - 1 - bounds.marks;
             excess > 0 && keptTo > keptFrom; --excess) {
            keptTo = std::max(keptFrom, previousCodePoint(text, keptTo));
            result.cut.marks = true;
        }
        pieces.append({keptFrom, keptTo, whole});
    }
    // Past the length, the insertion's last whole characters go first.
    for (qsizetype i = pieces.size() - 1; i >= 0 && characters > bounds.characters; --i) {
        if (!pieces[i].whole)
            continue;
        pieces.removeAt(i);
        --characters;
        result.cut.characters = true;
    }
    for (const Piece& piece : std::as_const(pieces))
        result.text.append(text.sliced(piece.start, piece.end - piece.start));
    return result;
}

} // namespace

BoundedInsertion boundedInsertion(QStringView before, QStringView inserted, QStringView after, InputBounds bounds)
{
    BoundedInsertion result{inserted.toString(), {}};
    // Every pass that cuts leaves less, so the passes end.
    for (;;) {
        BoundedInsertion pass = cutOnce(before, result.text, after, bounds);
        if (pass.text.size() == result.text.size())
            return result;
        result.text = std::move(pass.text);
        result.cut |= pass.cut;
    }
}

BoundedInsertion boundedInput(QStringView text, InputBounds bounds) { return boundedInsertion({}, text, {}, bounds); }

TextRange insertedRange(QStringView previous, QStringView current, qsizetype cursor)
{
    cursor = std::clamp<qsizetype>(cursor, 0, current.size());
    const qsizetype longestEnd = std::min(previous.size(), current.size() - cursor);
    qsizetype commonEnd = 0;
    while (commonEnd < longestEnd
           && previous[previous.size() - 1 - commonEnd] == current[current.size() - 1 - commonEnd])
        ++commonEnd;
    const qsizetype longestStart = std::min(previous.size(), current.size()) - commonEnd;
    qsizetype commonStart = 0;
    while (commonStart < longestStart && previous[commonStart] == current[commonStart])
        ++commonStart;
    qsizetype start = commonStart;
    qsizetype end = current.size() - commonEnd;
    const auto splitsPair = [&](qsizetype at) {
        return at > 0 && at < current.size() && current[at].isLowSurrogate() && current[at - 1].isHighSurrogate();
    };
    if (splitsPair(start))
        --start;
    if (splitsPair(end))
        ++end;
    return TextRange::between(start, end);
}
