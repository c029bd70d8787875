/*
 * Turns a normalised query into full-text terms that fetch candidates, then rates each candidate's
 * text against the same words. The constructor settles everything both steps share: the distinct
 * words, the prefix rule for the last word and, from six words up, sampled three-word runs.
 * Whether runs exist decides between the short and the long rules in both candidateQuery() and
 * score().
 */
#include "library/CommentaryScoring.h"

#include "library/ArabicText.h"
#include "library/CancelledError.h"
#include "library/SearchWords.h"

#include <QHash>
#include <QStringView>

#include <algorithm>

namespace {

const qsizetype longQuery = 6;
const qsizetype maximumSampledWords = 82; // gives at most 80 sampled runs
const qsizetype wordsNeededInLongQuery = 6;
const qsizetype phrasesNeeded = 2;
// Words read between two looks at the cancellation token.
const qsizetype wordsPerCancellationCheck = 1024;

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

CommentaryScoring::CommentaryScoring(const QString& normalizedQuery,
                                     const std::shared_ptr<std::atomic_bool>& cancelled)
    : m_words(SearchWords::split(normalizedQuery))
{
    // The views point into the strings of m_words, which must stay unchanged while this set is in
    // use.
    QSet<QStringView> seen;
    seen.reserve(m_words.size());
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        if (cancelled && i % wordsPerCancellationCheck == 0 && cancelled->load())
            throw CancelledError();
        if (!seen.contains(m_words[i])) {
            seen.insert(m_words[i]);
            m_distinct.append(m_words[i]);
        }
    }
    m_last = m_words.last();
    m_lastIsPrefix = SearchWords::matchesAsPrefix(m_last);
    const qsizetype n = m_words.size();
    if (n >= longQuery) {
        const qsizetype sampledWords = std::min(n, maximumSampledWords);
        for (qsizetype i = 0; i < sampledWords - 2; ++i) {
            // Spreads the runs evenly from the first word to the last three. Six words give
            // offsets 0, 1, 2, 3; 200 words give 80 runs, with offsets 0, 2, 4 and so on up to
            // 197.
            const qsizetype offset = i * (n - 3) / (sampledWords - 3);
            m_phrases.append(m_words.mid(offset, 3).join(QLatin1Char(' ')));
        }
    }
}

QString CommentaryScoring::candidateQuery() const
{
    QStringList terms;
    if (m_phrases.isEmpty()) {
        for (const QString& word : m_words)
            terms.append(quoted(word));
        terms.last() += QLatin1Char('*');
    } else {
        for (const QString& phrase : m_phrases)
            terms.append(quoted(phrase));
    }
    return terms.join(QStringLiteral(" OR "));
}

std::optional<double> CommentaryScoring::score(const QString& unitText) const
{
    const QString joined = ArabicText::normalize(unitText);
    // These views point into joined, so it has to outlive the set.
    QSet<QStringView> unitWords;
    for (QStringView word : QStringView(joined).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        unitWords.insert(word);

    qsizetype matched = 0;
    for (const QString& word : m_distinct) {
        bool found = unitWords.contains(word);
        // Only the query's last word may match by its beginning, and the scan over the unit's
        // words runs only when the exact lookup fails.
        if (!found && m_lastIsPrefix && word == m_last) {
            found = std::any_of(unitWords.cbegin(), unitWords.cend(),
                                [&](QStringView unitWord) { return unitWord.startsWith(word); });
        }
        if (found)
            ++matched;
    }
    const double x = double(matched) / double(m_distinct.size());

    if (m_phrases.isEmpty()) {
        if (x >= SearchWords::neededShare(m_distinct.size()))
            return x;
        return std::nullopt;
    }
    // Repeated words can leave a long query with fewer than six distinct ones; then all of them
    // must match.
    if (matched < std::min(m_distinct.size(), wordsNeededInLongQuery))
        return std::nullopt;
    // A plain substring test on the joined words, so a run also counts where its
    // first word ends a longer word or its last word begins one.
    const auto occurring = std::count_if(m_phrases.cbegin(), m_phrases.cend(),
                                         [&](const QString& phrase) { return joined.contains(phrase); });
    if (occurring < phrasesNeeded)
        return std::nullopt;
    // Ranges up to 3, with runs weighing twice as much as words: all words found and 2 of 4 runs
    // give 1 + 2 * 2 / 4 = 2.
    return x + 2.0 * double(occurring) / double(m_phrases.size());
}
