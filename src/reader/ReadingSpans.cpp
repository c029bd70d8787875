/*
 * Works out the coloured spans of a text and remembers them. readingSpans() gets tones from the
 * commentary source and ranges from the highlighter, then adds the marks.
 * ReadingSpanCache::spans() looks the inputs up first and calls readingSpans() only when they are
 * not found.
 */
#include "reader/ReadingSpans.h"

#include "library/MatnHighlighter.h"
#include "reader/CommentarySource.h"

#include <limits>

namespace {

// Spans added here are bold, unlike the marks, which readingSpans() appends itself.
void appendAll(QList<ReadingSpan>& spans, const QList<TextRange>& ranges, ReadingSpan::Role role, Tone tone)
{
    for (const TextRange& range : ranges)
        if (!range.isEmpty())
            spans.append(ReadingSpan{range, role, tone, true});
}

// The part of a stored range inside a text of this length; stored ranges may be
// stale, negative or absurdly long, and none of that may reach the document.
std::optional<TextRange> clipped(const TextRange& range, qsizetype length)
{
    qsizetype end = 0;
    // An overflowing sum is pinned to the limit on the side of its length; wrapped round, a huge
    // length would give a negative end and lose the mark. In a text of 100 units, start 90 with
    // length 30 becomes 90 to 100, start -5 with length 10 becomes 0 to 5, and start 120 with
    // length 10 leaves nothing.
    if (__builtin_add_overflow(range.start, range.length, &end))
        end = range.length > 0 ? std::numeric_limits<qsizetype>::max() : std::numeric_limits<qsizetype>::min();
    const qsizetype start = std::clamp<qsizetype>(range.start, 0, length);
    end = std::clamp<qsizetype>(end, 0, length);
    if (end <= start)
        return std::nullopt;
    return TextRange::between(start, end);
}

} // namespace

QList<ReadingSpan> readingSpans(const ReadingTextInputs& inputs, const CommentarySource& commentaries)
{
    QList<ReadingSpan> spans;
    const QString& text = inputs.text;

    if (inputs.sourceID) {
        const QString& sourceID = *inputs.sourceID;
        if (const std::optional<Tone> tone = commentaries.tone(sourceID)) {
            // With no glossed lemmas, a source that has a gloss falls through to the second test
            // and may still be coloured through base().
            if (commentaries.gloss(sourceID) && !inputs.glossed.isEmpty())
                appendAll(spans, MatnHighlighter::firstOccurrences(inputs.glossed, text), ReadingSpan::Role::sourceTone,
                          *tone);
            else if (commentaries.base().contains(sourceID))
                appendAll(spans, MatnHighlighter::glossLemmas(text), ReadingSpan::Role::sourceTone, *tone);
        }
    }

    if (inputs.matn)
        appendAll(spans, MatnHighlighter::ranges(text, *inputs.matn, inputs.sourceID.value_or(QString())),
                  ReadingSpan::Role::matnQuotation, Tones::matnRed);

    for (const AnnotationMark& mark : inputs.marks) {
        const std::optional<TextRange> range = clipped(mark.range, text.size());
        if (!range)
            continue;
        if (mark.isNote)
            spans.append(ReadingSpan{*range, ReadingSpan::Role::note, Tones::note, false});
        else
            spans.append(ReadingSpan{*range, ReadingSpan::Role::highlight, Tones::highlight, false});
    }
    return spans;
}

ReadingSpanCache::ReadingSpanCache(qsizetype capacity, Hasher hasher) : m_cache(capacity), m_hasher(std::move(hasher)) {}

ReadingSpanCache& ReadingSpanCache::shared()
{
    static ReadingSpanCache cache;
    return cache;
}

QList<ReadingSpan> ReadingSpanCache::spans(const ReadingTextInputs& inputs, const CommentarySource& commentaries)
{
    // The hash covers the inputs alone; the same text under other gloss bases lands on the same
    // hash and is told apart by the key's equality.
    Key key{m_hasher(inputs), inputs, commentaries.base()};
    if (const QList<ReadingSpan>* found = m_cache.object(key))
        return *found;
    ++m_builds;
    QList<ReadingSpan> built = readingSpans(inputs, commentaries);
    // The cache owns the list it is given and may delete it at any insertion, so callers get a
    // copy and not a pointer. Each entry has the default cost of 1, which makes the capacity a
    // number of texts.
    m_cache.insert(std::move(key), new QList<ReadingSpan>(built));
    return built;
}

size_t ReadingSpanCache::hash(const ReadingTextInputs& inputs)
{
    // Presence is hashed beside the value because equality tells an absent string from an empty
    // one. Each later step starts from the seed before it, so glossed lemmas and marks count too.
    size_t seed = qHashMulti(0, inputs.text, inputs.matn.has_value(), inputs.matn.value_or(QString()),
                             inputs.sourceID.has_value(), inputs.sourceID.value_or(QString()), inputs.isMatn);
    seed = qHashRange(inputs.glossed.cbegin(), inputs.glossed.cend(), seed);
    return qHashRange(inputs.marks.cbegin(), inputs.marks.cend(), seed);
}
