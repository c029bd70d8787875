#include "state/TextAnchor.h"

#include "state/CanonicalText.h"

#include <algorithm>
#include <cstdlib>

namespace TextAnchor {

std::optional<TextRange> locate(const QString& quote, const TextRange& near, const QString& text)
{
    return locate(quote, near, CanonicalText(text));
}

std::optional<TextRange> locate(const QString& quote, const TextRange& near, const CanonicalText& searched)
{
    const QString& text = searched.text();
    const qint64 size = text.size();
    if (near.length > 0 && near.start >= 0 && near.start <= size - near.length) {
        const QString covered = text.mid(near.start, near.length);
        if (quote.isEmpty() || CanonicalText::equivalent(covered, quote)
            || CanonicalText::equivalent(covered.trimmed(), quote))
            return near;
    }
    if (quote.isEmpty() || size == 0)
        return std::nullopt;

    std::optional<TextRange> best = searched.find(quote);
    if (!best)
        return std::nullopt;
    // A stored start may be anything; outside the text every occurrence keeps
    // its order of distance when it is measured from the nearer end instead,
    // and the subtraction below cannot overflow.
    const qint64 anchor = std::clamp<qint64>(near.start, 0, size);
    const auto distance = [&](const TextRange& range) { return std::llabs(range.start - anchor); };
    // Occurrences never overlap: each search starts after the last one found.
    TextRange last = *best;
    while (last.end() < size) {
        const std::optional<TextRange> next = searched.find(quote, last.end());
        if (!next)
            break;
        if (distance(*next) < distance(*best))
            best = next;
        else if (next->start >= anchor)
            break; // every later occurrence lies farther away still
        last = *next;
    }
    return best;
}

} // namespace TextAnchor
