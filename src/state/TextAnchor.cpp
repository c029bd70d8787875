#include "state/TextAnchor.h"

#include "state/CanonicalText.h"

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
    const auto distance = [&](const TextRange& range) { return std::llabs(range.start - near.start); };
    // Occurrences never overlap: each search starts after the last one found.
    TextRange last = *best;
    while (last.end() < size) {
        const std::optional<TextRange> next = searched.find(quote, last.end());
        if (!next)
            break;
        if (distance(*next) < distance(*best))
            best = next;
        else if (next->start >= near.start)
            break; // every later occurrence lies farther away still
        last = *next;
    }
    return best;
}

} // namespace TextAnchor
