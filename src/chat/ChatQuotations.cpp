/*
 * Splits a text into numbered spans in two passes: the first cuts, trims and joins, the second
 * drops what is still too short.
 */
#include "chat/ChatQuotations.h"

#include "state/TextClusters.h"

#include <vector>

namespace {

struct Span {
    qsizetype first; // cluster indexes, end exclusive
    qsizetype end;
};

bool isSeparator(QStringView cluster)
{
    // Each separator is one UTF-16 unit, so a cluster of several units, such as a full stop
    // carrying a combining mark, is not one.
    static const QString separators = QStringLiteral("\u060C\u061B.!\u061F?\n");
    return cluster.size() == 1 && separators.contains(cluster.front());
}

} // namespace

namespace ChatQuotations {

QStringList of(const QString& text) { return of(TextClusters(text)); }

QStringList of(const TextClusters& characters)
{
    const qsizetype count = characters.size();

    std::vector<Span> spans;
    qsizetype next = 0;
    while (next < count) {
        qsizetype end = count;
        // k counts from 1 and includes leading whitespace. A full stop at index 178 (k = 179) is
        // passed over; one at index 179 ends the span and belongs to it.
        for (qsizetype j = next, k = 1; j < count; ++j, ++k) {
            if ((k >= separatorFrom && isSeparator(characters.at(j)))
                || (k >= whitespaceFrom && characters.isWhitespace(j))) {
                end = j + 1;
                break;
            }
        }
        const auto [first, last] = characters.trimmed(next, end);
        next = end;
        if (first == last)
            continue;
        // A short first piece has no span to join. It is kept for now, since a later short piece
        // may still lengthen it.
        if (last - first <= 2 && !spans.empty())
            spans.back().end = last;
        else
            spans.push_back({first, last});
    }

    QStringList quotations;
    for (const Span& span : spans) {
        if (span.end - span.first > 2)
            quotations.append(characters.mid(span.first, span.end - span.first));
    }
    return quotations;
}

} // namespace ChatQuotations
