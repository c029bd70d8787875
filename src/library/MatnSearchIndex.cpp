/*
 * Searches passages by wording, using tables built once in the constructor and only read
 * afterwards. All passages are laid end to end as one array of word ids with a parallel array of
 * owners; from it come the position lists of each word and of each run of three words. A query is
 * normalised in the same way and mapped to ids, and an exact run is looked for first. If there is
 * none and similar results are allowed, queries of up to five words are ranked by shared words and
 * pairs, and longer ones by windows that share enough runs of three.
 */
#include "library/MatnSearchIndex.h"

#include "library/ArabicText.h"
#include "library/SearchWords.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

using Positions = std::pair<const std::int32_t*, const std::int32_t*>;

// The vocabulary table is sized to a power of two and kept at most half full.
std::size_t tableSize(std::size_t entries)
{
    // A power of two lets a hash be reduced with a bit mask, and the free half guarantees that
    // every probe loop meets an empty slot. For 1000 entries the size is 2048.
    std::size_t size = 16;
    while (size < entries * 2)
        size *= 2;
    return size;
}

// Spreads every input bit over the result, because the table index keeps only the low bits.
std::size_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return std::size_t(h);
}

std::size_t hashWord(QStringView word) { return qHash(word); }

// How many of the query's words (or adjacent pairs) each passage holds, each
// counted once however often the passage has it.
class PassageTally {
public:
    // Stamps start at -1 so that word 0 is not taken as already counted.
    explicit PassageTally(qsizetype passages) : m_counts(passages, 0), m_stamps(passages, -1) {}

    void mark(std::int32_t passage, std::int32_t word)
    {
        // Only the latest word is remembered per passage, so all marks for one word must come
        // before those of the next. Marking 0, 1 and 0 again would count three.
        if (m_stamps[passage] == word)
            return;
        m_stamps[passage] = word;
        ++m_counts[passage];
    }
    std::int32_t count(std::int32_t passage) const { return m_counts[passage]; }

private:
    std::vector<std::int32_t> m_counts;
    std::vector<std::int32_t> m_stamps;
};

} // namespace

PassageSearchIndex::PassageSearchIndex(QList<Passage> passages) : m_passages(std::move(passages))
{
    // Normalised first, so the word arrays are allocated once at their size.
    std::vector<QString> texts;
    texts.reserve(std::size_t(m_passages.size()));
    std::size_t wordCount = 0;
    for (const Passage& passage : std::as_const(m_passages)) {
        texts.push_back(ArabicText::normalize(passage.text));
        // Words are separated by one blank, so "a b c" has two blanks and three words.
        if (!texts.back().isEmpty())
            wordCount += std::size_t(texts.back().count(QLatin1Char(' '))) + 1;
    }
    m_words.reserve(wordCount);
    m_owners.reserve(wordCount);
    // A first guess at the vocabulary, one distinct word in four and at most 65536 entries;
    // intern() enlarges the table if that falls short.
    m_vocabularySlots.assign(tableSize(std::min<std::size_t>(wordCount / 4, 1 << 16)), -1);
    // With this leading 0, word id always spans from starts[id] to starts[id + 1], the first and
    // last words included.
    m_vocabularyStarts.push_back(0);

    for (std::size_t p = 0; p < texts.size(); ++p) {
        const QStringView text(texts[p]);
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = text.indexOf(QLatin1Char(' '), start);
            if (end < 0)
                end = text.size();
            m_words.push_back(intern(text.mid(start, end - start)));
            // Passages are read in order, so owners never decrease along the array. A passage
            // without words takes no position but keeps its index.
            m_owners.push_back(std::int32_t(p));
            start = end + 1;
        }
    }
    m_vocabularyText.shrink_to_fit();
    // Both builders read the finished word array, so they must come after the loop.
    buildOccurrences();
    buildTriples();
}

// The view points into the shared vocabulary text, which may move when intern() appends, so it
// must not be kept across such a call.
QStringView PassageSearchIndex::vocabularyWord(WordID id) const
{
    const std::int32_t start = m_vocabularyStarts[id];
    return QStringView(m_vocabularyText.data() + start, m_vocabularyStarts[id + 1] - start);
}

// Gives -1 for a word that occurs in no passage. The search goes from slot to slot until it meets
// the word or an empty slot, and compares letters only when the full hashes agree.
PassageSearchIndex::WordID PassageSearchIndex::wordID(QStringView word) const
{
    const std::size_t hash = hashWord(word);
    const std::size_t mask = m_vocabularySlots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const WordID id = m_vocabularySlots[slot];
        if (id < 0)
            return -1;
        if (m_vocabularyHashes[id] == hash && vocabularyWord(id) == word)
            return id;
    }
}

// Returns the id of a known word or gives a new word the next number. Ids therefore run from 0
// without gaps and serve as indices into the vocabulary arrays.
PassageSearchIndex::WordID PassageSearchIndex::intern(QStringView word)
{
    const std::size_t hash = hashWord(word);
    std::size_t mask = m_vocabularySlots.size() - 1;
    std::size_t slot = hash & mask;
    for (;; slot = (slot + 1) & mask) {
        const WordID id = m_vocabularySlots[slot];
        if (id < 0)
            break;
        if (m_vocabularyHashes[id] == hash && vocabularyWord(id) == word)
            return id;
    }
    const auto id = WordID(m_vocabularyHashes.size());
    m_vocabularyText.append(reinterpret_cast<const char16_t*>(word.data()), std::size_t(word.size()));
    m_vocabularyStarts.push_back(std::int32_t(m_vocabularyText.size()));
    m_vocabularyHashes.push_back(hash);
    // The empty slot found above is usable only while the table keeps its size. With 16 slots the
    // ninth word doubles the table to 32.
    if (m_vocabularyHashes.size() * 2 <= m_vocabularySlots.size()) {
        m_vocabularySlots[slot] = id;
        return id;
    }
    m_vocabularySlots.assign(m_vocabularySlots.size() * 2, -1);
    mask = m_vocabularySlots.size() - 1;
    // The mask has changed, so every word, the new one included, gets its slot anew from its
    // stored hash. No letters are compared, since all entries are distinct.
    for (WordID existing = 0; existing <= id; ++existing) {
        std::size_t free = m_vocabularyHashes[existing] & mask;
        while (m_vocabularySlots[free] >= 0)
            free = (free + 1) & mask;
        m_vocabularySlots[free] = existing;
    }
    return id;
}

// Groups all positions by word with a counting sort. For the ids 0 1 0 the counts are 2 and 1, the
// starts become 0, 2, 3, and the positions come out as 0 2 for word 0 and 1 for word 1.
void PassageSearchIndex::buildOccurrences()
{
    const std::size_t vocabulary = m_vocabularyHashes.size();
    m_occurrenceStarts.assign(vocabulary + 1, 0);
    // Counted one place ahead, so that the running sum turns the counts into starts.
    for (WordID id : m_words)
        ++m_occurrenceStarts[id + 1];
    for (std::size_t i = 1; i <= vocabulary; ++i)
        m_occurrenceStarts[i] += m_occurrenceStarts[i - 1];
    m_occurrences.resize(m_words.size());
    std::vector<std::int32_t> next(m_occurrenceStarts.begin(), m_occurrenceStarts.end() - 1);
    // Walking the positions in order leaves each word's list ascending.
    for (std::size_t position = 0; position < m_words.size(); ++position)
        m_occurrences[next[m_words[position]]++] = std::int32_t(position);
}

namespace {

std::size_t hashTriple(std::int32_t a, std::int32_t b, std::int32_t c)
{
    // The unsigned casts keep each id within its own 32 bits. The multiplication spreads the third
    // id over all 64 bits before it is mixed with the other two.
    return mix((std::uint64_t(std::uint32_t(a)) << 32 | std::uint32_t(b)) ^ (std::uint64_t(std::uint32_t(c)) * 0x9E3779B97F4A7C15ULL));
}

} // namespace

void PassageSearchIndex::buildTriples()
{
    // A run starts at every position except the last two. Runs are taken over the whole array, so
    // they may cross from one passage into the next.
    const std::int64_t count = std::int64_t(m_words.size()) - 2;
    m_tripleStarts.assign(1, 0);
    // With fewer than three words the slot table stays empty, which triplePositions() checks for.
    if (count <= 0)
        return;
    // At most three quarters full: the table is the largest part of the build.
    std::size_t slots = 16;
    // The number of positions is an upper bound for the distinct triples, so the table never has
    // to grow. 1000 positions give 2048 slots, since 1024 would be more than three quarters full.
    while (slots * 3 < std::size_t(count) * 4)
        slots *= 2;
    m_tripleSlots.assign(slots, -1);
    const std::size_t mask = slots - 1;
    std::vector<std::int32_t> tripleAtStart(static_cast<std::size_t>(count));
    m_tripleFirst.reserve(std::size_t(count));
    m_tripleStarts.reserve(std::size_t(count) + 1);
    // First pass: each distinct triple gets an id and a count (kept one place
    // ahead in m_tripleStarts, which the running sum below turns into starts).
    for (std::int64_t start = 0; start < count; ++start) {
        const Triple key = tripleAt(start);
        std::size_t slot = hashTriple(key.a, key.b, key.c) & mask;
        std::int32_t id;
        for (;; slot = (slot + 1) & mask) {
            id = m_tripleSlots[slot];
            if (id < 0) {
                id = std::int32_t(m_tripleFirst.size());
                m_tripleSlots[slot] = id;
                // The first position stands for the triple itself: its three words are read back
                // from the word array when a slot is compared.
                m_tripleFirst.push_back(std::int32_t(start));
                m_tripleStarts.push_back(0);
                break;
            }
            if (tripleAt(m_tripleFirst[id]) == key)
                break;
        }
        ++m_tripleStarts[std::size_t(id) + 1];
        // Remembered so that the second pass needs no hashing or probing.
        tripleAtStart[std::size_t(start)] = id;
    }
    for (std::size_t id = 1; id < m_tripleStarts.size(); ++id)
        m_tripleStarts[id] += m_tripleStarts[id - 1];
    // Second pass: positions in ascending order within each triple.
    std::vector<std::int32_t> next(m_tripleStarts.begin(), m_tripleStarts.end() - 1);
    m_triplePositions.resize(std::size_t(count));
    for (std::int64_t start = 0; start < count; ++start)
        m_triplePositions[std::size_t(next[std::size_t(tripleAtStart[std::size_t(start)])]++)] = std::int32_t(start);
}

// An id of -1 gives an empty range, so unknown words need no special case in the callers. Ids past
// the vocabulary, such as those longSearch() makes up for unknown words, must not be passed here.
Positions PassageSearchIndex::occurrences(WordID id) const
{
    if (id < 0)
        return {nullptr, nullptr};
    return {m_occurrences.data() + m_occurrenceStarts[id], m_occurrences.data() + m_occurrenceStarts[id + 1]};
}

Positions PassageSearchIndex::triplePositions(const Triple& triple) const
{
    // A triple with an unknown word cannot occur in the matn.
    if (m_tripleSlots.empty() || triple.a < 0 || triple.b < 0 || triple.c < 0)
        return {nullptr, nullptr};
    const std::size_t mask = m_tripleSlots.size() - 1;
    for (std::size_t slot = hashTriple(triple.a, triple.b, triple.c) & mask;; slot = (slot + 1) & mask) {
        const std::int32_t id = m_tripleSlots[slot];
        if (id < 0)
            return {nullptr, nullptr};
        if (tripleAt(m_tripleFirst[id]) == triple)
            return {m_triplePositions.data() + m_tripleStarts[id], m_triplePositions.data() + m_tripleStarts[id + 1]};
    }
}

// Keeps the order of the indices and cuts at the limit. The kind is set only when there is at
// least one passage, so an empty result keeps its default.
MatnSearchResult PassageSearchIndex::result(const std::vector<std::int32_t>& indices, qint64 limit,
                                            PassageMatchKind kind) const
{
    MatnSearchResult found;
    for (std::int32_t index : indices) {
        if (found.passages.size() >= limit)
            break;
        found.passages.append(m_passages[index]);
    }
    if (!found.passages.isEmpty())
        found.kind = kind;
    return found;
}

MatnSearchResult PassageSearchIndex::search(const QString& query, bool exactOnly, qint64 limit) const
{
    const QStringList words = SearchWords::split(ArabicText::normalize(query));
    // The search steps below rely on this: they need at least one word and a limit of at least 1.
    if (words.isEmpty() || limit < 1)
        return {};
    std::vector<WordID> ids;
    ids.reserve(words.size());
    for (const QString& word : words)
        ids.push_back(wordID(word));

    // An exact run wins at any query length, and similar passages are then not mixed in.
    const std::vector<std::int32_t> exact = exactMatches(ids);
    if (!exact.empty())
        return result(exact, limit, PassageMatchKind::exact);
    if (exactOnly)
        return {};
    // longSearch() needs the longer queries: it spreads samples over the runs of three and divides
    // by their number less one.
    if (words.size() <= 5)
        return shortSearch(words, ids, limit);
    return longSearch(words, ids, limit);
}

// Finds where the whole query stands as one run of words and returns the passages it touches,
// ascending. An unknown word has no positions, so it becomes the rarest word and the result is
// empty without any comparison.
std::vector<std::int32_t> PassageSearchIndex::exactMatches(const std::vector<WordID>& ids) const
{
    // Only the positions of the rarest query word need checking.
    const auto n = std::int64_t(ids.size());
    std::int64_t anchor = 0;
    std::int64_t fewest = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t i = 0; i < n; ++i) {
        const auto [begin, end] = occurrences(ids[i]);
        if (end - begin < fewest) {
            fewest = end - begin;
            anchor = i;
        }
    }
    std::vector<std::int32_t> passages;
    const auto total = std::int64_t(m_words.size());
    const auto [begin, end] = occurrences(ids[anchor]);
    for (const std::int32_t* t = begin; t != end; ++t) {
        // If the rarest word is the third of the query and stands at 50, the query would have to
        // start at 48.
        const std::int64_t start = *t - anchor;
        if (start < 0 || start + n > total)
            continue;
        if (!std::equal(ids.begin(), ids.end(), m_words.begin() + start))
            continue;
        // A run may begin in one passage and end in a later one; every passage it touches is
        // reported.
        for (std::int64_t k = 0; k < n; ++k) {
            const std::int32_t owner = m_owners[start + k];
            if (passages.empty() || passages.back() != owner)
                passages.push_back(owner);
        }
    }
    // Overlapping matches near a passage border can list an earlier passage again after a later
    // one, so checking the last entry alone does not remove all duplicates.
    std::sort(passages.begin(), passages.end());
    passages.erase(std::unique(passages.begin(), passages.end()), passages.end());
    return passages;
}

// Scores each passage by the share of distinct query words it holds plus the number of
// neighbouring query pairs it repeats. Word order is not required, and passages below the needed
// share are left out whatever pairs they have.
MatnSearchResult PassageSearchIndex::shortSearch(const QStringList& words, const std::vector<WordID>& ids,
                                                 qint64 limit) const
{
    QStringList distinct;
    std::vector<WordID> distinctIDs;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // A repeated query word counts once, so it cannot raise the share twice.
        if (!distinct.contains(words[i])) {
            distinct.append(words[i]);
            distinctIDs.push_back(ids[i]);
        }
    }
    // The word being typed last may be incomplete, so it also matches as a prefix.
    const QString& last = words.last();
    const bool lastIsPrefix = SearchWords::matchesAsPrefix(last);

    PassageTally matched(m_passages.size());
    for (std::int32_t j = 0; j < std::int32_t(distinct.size()); ++j) {
        auto markAll = [&](WordID id) {
            const auto [begin, end] = occurrences(id);
            for (const std::int32_t* t = begin; t != end; ++t)
                matched.mark(m_owners[*t], j);
        };
        // Every vocabulary word with this prefix is marked under the same number j, so a passage
        // holding several of them still counts one match. The scan also lets a last word match
        // that is itself unknown.
        if (lastIsPrefix && distinct[j] == last) {
            const QStringView prefix(last);
            for (WordID id = 0; id < WordID(m_vocabularyHashes.size()); ++id) {
                if (vocabularyWord(id).startsWith(prefix))
                    markAll(id);
            }
        } else {
            markAll(distinctIDs[j]);
        }
    }

    const double needed = SearchWords::neededShare(distinct.size());
    struct Scored {
        double score;
        std::int32_t passage;
    };
    std::vector<Scored> qualifying;
    // The value -1 marks a passage that fell short; the loops below test for it.
    std::vector<double> shares(m_passages.size(), -1.0);
    for (std::int32_t p = 0; p < std::int32_t(m_passages.size()); ++p) {
        // A passage with two of three distinct words has a share of about 0.67.
        const double x = double(matched.count(p)) / double(distinct.size());
        if (x >= needed)
            shares[p] = x;
    }

    // Adjacent query pairs found side by side in a passage, each pair once.
    PassageTally pairs(m_passages.size());
    const auto total = std::int64_t(m_words.size());
    // Pairs come from the query as typed, repeats included, and compare whole words only, so a
    // prefix match of the last word forms no pair.
    for (std::int32_t k = 0; k + 1 < std::int32_t(ids.size()); ++k) {
        if (ids[k + 1] < 0)
            continue;
        const auto [begin, end] = occurrences(ids[k]);
        for (const std::int32_t* t = begin; t != end; ++t) {
            // The owner test rejects a pair split between two passages, and the bounds test covers
            // the last word of the array.
            if (*t + 1 < total && m_words[*t + 1] == ids[k + 1] && m_owners[*t + 1] == m_owners[*t]
                && shares[m_owners[*t]] >= 0)
                pairs.mark(m_owners[*t], k);
        }
    }
    for (std::int32_t p = 0; p < std::int32_t(m_passages.size()); ++p) {
        // A share is at most 1, so pairs weigh more: three of four words with one pair score 1.75,
        // while all four words without a pair score 1.
        if (shares[p] >= 0)
            qualifying.push_back({shares[p] + pairs.count(p), p});
    }
    const auto byScore = [](const Scored& a, const Scored& b) {
        // Equal scores fall back to passage order, which makes the ranking repeatable.
        return a.score != b.score ? a.score > b.score : a.passage < b.passage;
    };
    const std::size_t kept = std::min<std::size_t>(qualifying.size(), std::size_t(limit));
    // Only the part that will be returned needs to be in order.
    std::partial_sort(qualifying.begin(), qualifying.begin() + kept, qualifying.end(), byScore);
    std::vector<std::int32_t> order;
    for (std::size_t i = 0; i < kept; ++i)
        order.push_back(qualifying[i].passage);
    return result(order, limit, PassageMatchKind::similar);
}

namespace {

const std::int64_t bucketWidth = 8;
const std::int64_t maximumSampledTriples = 240;
const std::int64_t maximumTripleVotes = 100; // a run of three words found more often says nothing
const std::size_t keptBuckets = 16;
const double neededCoverage = 0.55;
// A share of the query's distinct runs of three, not the share of words that shortSearch() gets
// from SearchWords.
const double neededShare = 0.18;
const std::size_t maximumSpans = 3;

struct Candidate {
    double score;
    std::int64_t start; // the span of matched runs, end exclusive
    std::int64_t end;
};

} // namespace

// Finds stretches of the matn that resemble a long query although words were changed, added or
// dropped. Votes from sampled runs pick a few likely places, each place is measured in a window by
// words and runs in common, and the best spans that do not overlap supply the passages. Needs more
// than five words.
MatnSearchResult PassageSearchIndex::longSearch(const QStringList& words, const std::vector<WordID>& ids,
                                                qint64 limit) const
{
    const auto n = std::int64_t(ids.size());
    const auto total = std::int64_t(m_words.size());

    // Sampled runs of three query words vote for the bucket of eight positions
    // where the whole query would start if the run were aligned there.
    const std::int64_t sampled = std::min<std::int64_t>(n - 2, maximumSampledTriples);
    std::vector<std::int32_t> votes(std::size_t(total / bucketWidth + 1), 0);
    std::vector<std::int64_t> buckets;
    for (std::int64_t i = 0; i < sampled; ++i) {
        // Spreads the samples evenly from the first run to the last, at n - 3. Up to 242 words
        // every run is used; with 500 words there are 240 samples, and the second lies at 497 /
        // 239 = 2.
        const std::int64_t offset = i * (n - 3) / (sampled - 1);
        const auto [begin, end] = triplePositions({ids[offset], ids[offset + 1], ids[offset + 2]});
        if (end - begin < 1 || end - begin > maximumTripleVotes)
            continue;
        for (const std::int32_t* t = begin; t != end; ++t) {
            // A run at offset 10 found at position 107 puts the query's start at 97, which is
            // bucket 12. A start before the array counts as 0.
            const std::int64_t bucket = std::max<std::int64_t>(*t - offset, 0) / bucketWidth;
            // A bucket is listed at its first vote only, so the list has no duplicates.
            if (votes[bucket]++ == 0)
                buckets.push_back(bucket);
        }
    }
    std::sort(buckets.begin(), buckets.end(), [&](std::int64_t a, std::int64_t b) {
        // Most votes first, earlier places first among equals, so cutting the list keeps the best.
        return votes[a] != votes[b] ? votes[a] > votes[b] : a < b;
    });
    if (buckets.size() > keptBuckets)
        buckets.resize(keptBuckets);
    if (buckets.empty())
        return {};

    // Words the matn does not know get ids of their own past the vocabulary, so
    // that distinct unknown words stay distinct in the query's runs.
    std::vector<WordID> local(ids);
    QHash<QString, WordID> unknown;
    for (std::int64_t i = 0; i < n; ++i) {
        if (local[i] >= 0)
            continue;
        auto it = unknown.constFind(words[i]);
        // The count of unknown words so far is the offset: with a vocabulary of 5000 they get
        // 5000, 5001 and so on, and a repeated one gets its earlier id again.
        if (it == unknown.cend())
            it = unknown.insert(words[i], WordID(m_vocabularyHashes.size() + std::size_t(unknown.size())));
        local[i] = *it;
    }
    std::vector<std::pair<WordID, std::int32_t>> queryCounts; // distinct word, its count in the query
    for (WordID id : local)
        queryCounts.emplace_back(id, 0);
    std::sort(queryCounts.begin(), queryCounts.end());
    // All counts are still 0 here, so equal words are equal pairs and collapse into one.
    queryCounts.erase(std::unique(queryCounts.begin(), queryCounts.end()), queryCounts.end());
    const auto findWord = [&](WordID id) {
        // Looks for the pair with count 0, which sorts no later than the stored pair of the same
        // word, so the search still works once the counts have grown.
        const auto it = std::lower_bound(queryCounts.begin(), queryCounts.end(), std::pair<WordID, std::int32_t>(id, 0));
        return it != queryCounts.end() && it->first == id ? it - queryCounts.begin() : -1;
    };
    for (WordID id : local)
        ++queryCounts[std::size_t(findWord(id))].second;
    std::vector<Triple> queryTriples;
    for (std::int64_t s = 0; s + 2 < n; ++s)
        queryTriples.push_back({local[s], local[s + 1], local[s + 2]});
    // Sorted for the binary search below and made distinct, so a run repeated in the query counts
    // once in the share.
    std::sort(queryTriples.begin(), queryTriples.end());
    queryTriples.erase(std::unique(queryTriples.begin(), queryTriples.end()), queryTriples.end());

    // Room for words the matn has in addition to the query. Both rules give 24 at 192 words; 400
    // words give 50.
    const std::int64_t extra = n >= 192 ? n / bucketWidth : 24;
    std::vector<Candidate> candidates;
    std::vector<std::int32_t> windowCounts(queryCounts.size());
    std::vector<char> matchedTriples(queryTriples.size());
    for (std::int64_t bucket : buckets) {
        // Begins one bucket early, since changed words can shift the true start. Bucket 12 with
        // 100 query words gives the window from 88 to 220, cut at the end of the matn.
        const std::int64_t start = std::max<std::int64_t>(bucketWidth * bucket - bucketWidth, 0);
        const std::int64_t end = std::min<std::int64_t>(bucketWidth * bucket + n + extra, total);
        if (start + 2 >= end)
            continue;

        std::fill(windowCounts.begin(), windowCounts.end(), 0);
        for (std::int64_t position = start; position < end; ++position) {
            const auto index = findWord(m_words[position]);
            if (index >= 0)
                ++windowCounts[std::size_t(index)];
        }
        std::int64_t covered = 0;
        for (std::size_t i = 0; i < queryCounts.size(); ++i)
            covered += std::min(queryCounts[i].second, windowCounts[i]);
        const double coverage = double(covered) / double(n);

        std::fill(matchedTriples.begin(), matchedTriples.end(), 0);
        std::int64_t distinctMatched = 0;
        std::int64_t first = -1;
        std::int64_t last = -1;
        for (std::int64_t s = start; s + 3 <= end; ++s) {
            const Triple key = tripleAt(s);
            const auto it = std::lower_bound(queryTriples.begin(), queryTriples.end(), key);
            if (it == queryTriples.end() || !(*it == key))
                continue;
            // Marks a run as seen, so one repeated within the window raises the share once, though
            // it can still move the end of the span.
            char& seen = matchedTriples[std::size_t(it - queryTriples.begin())];
            if (!seen) {
                seen = 1;
                ++distinctMatched;
            }
            if (first < 0)
                first = s;
            last = s;
        }
        const double share = double(distinctMatched) / double(queryTriples.size());
        // Both tests must pass: common words alone could give coverage without any likeness in
        // order. A coverage of 0.8 and a share of 0.5 score 0.665. The span runs from the first
        // matched run to the end of the last, which is three words past its start.
        if (coverage >= neededCoverage && share >= neededShare && first >= 0)
            candidates.push_back({0.55 * coverage + 0.45 * share, first, last + 3});
    }
    if (candidates.empty())
        return {};

    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.score != b.score ? a.score > b.score : a.start < b.start;
    });
    // Others must come close to the best: with a best score of 0.9 the bar is 0.765. It never
    // drops below 0.5, so even the best candidate can fail it.
    const double threshold = std::max(0.5, 0.85 * candidates.front().score);
    std::vector<Candidate> accepted;
    std::vector<std::int32_t> passages;
    for (const Candidate& candidate : candidates) {
        if (candidate.score < threshold)
            continue;
        // Neighbouring buckets often lead to the same stretch; the better one is already accepted,
        // because candidates come by falling score.
        const bool overlaps = std::any_of(accepted.begin(), accepted.end(), [&](const Candidate& other) {
            return candidate.start < other.end && other.start < candidate.end;
        });
        if (overlaps)
            continue;
        accepted.push_back(candidate);
        // Owners never decrease along the word positions, so the span's
        // passages come out ascending.
        for (std::int64_t position = candidate.start; position < candidate.end; ++position) {
            const std::int32_t owner = m_owners[position];
            // A long passage can hold parts of two spans and is listed once, at the place of the
            // better span.
            if (std::find(passages.begin(), passages.end(), owner) != passages.end())
                continue;
            passages.push_back(owner);
            if (std::int64_t(passages.size()) >= limit)
                return result(passages, limit, PassageMatchKind::similar);
        }
        if (accepted.size() >= maximumSpans)
            break;
    }
    return result(passages, limit, PassageMatchKind::similar);
}
