/*
 * Searches a text through a respelled copy and maps each match back to whole characters of the
 * original. Each find builds its own spelling on first use, through the shared clusters(), and
 * respells the needle by the same rule before findIn() compares them. The spellings differ in
 * length from the text, so their recorded character starts are what links a position in one to a
 * position in the other.
 */
#include "state/CanonicalText.h"

#include <algorithm>

namespace {

QString decomposed(const QString& text) { return text.normalized(QString::NormalizationForm_D); }

// Appends one character in its decomposed spelling; a single code unit with no
// decomposition is already in that form, which spares most of the text a copy.
void appendDecomposed(QString& out, QStringView cluster)
{
    if (cluster.size() == 1 && cluster.front().decompositionTag() == QChar::NoDecomposition)
        out.append(cluster.front());
    else
        out.append(decomposed(cluster.toString()));
}

// Decomposed and without its non-spacing marks, and case-folded when asked:
// the spelling in which diacritics, and then letter case, no longer tell two
// texts apart.
template <bool fold>
void appendWithoutMarks(QString& out, QStringView text)
{
    if (text.size() == 1 && text.front().decompositionTag() == QChar::NoDecomposition) {
        if (text.front().category() != QChar::Mark_NonSpacing)
            out.append(fold ? text.front().toCaseFolded() : text.front());
        return;
    }
    QString kept;
    const QString spelled = decomposed(text.toString());
    for (qsizetype i = 0; i < spelled.size(); ++i) {
        // A surrogate pair is judged as one code point, since its halves alone would not show the
        // category of a mark outside the basic plane.
        const qsizetype units = spelled.at(i).isHighSurrogate() && i + 1 < spelled.size() ? 2 : 1;
        const char32_t c = units == 2 ? QChar::surrogateToUcs4(spelled.at(i), spelled.at(i + 1)) : spelled.at(i).unicode();
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            kept.append(QStringView(spelled).mid(i, units));
        i += units - 1;
    }
    out.append(fold ? kept.toCaseFolded() : kept);
}

template <bool fold>
QString withoutMarks(const QString& text)
{
    QString out;
    appendWithoutMarks<fold>(out, text);
    return out;
}

} // namespace

CanonicalText::CanonicalText(const QString& text) : m_text(text) {}

const TextClusters& CanonicalText::clusters() const
{
    if (!m_clusters)
        m_clusters.emplace(m_text);
    return *m_clusters;
}

template<typename Respell>
CanonicalText::Spelling CanonicalText::spelled(const TextClusters& clusters, Respell respell)
{
    Spelling spelling;
    spelling.text.reserve(clusters.text().size());
    // One entry more than there are characters: the last holds the end of the spelling, so a match
    // reaching the end of the text also finds its boundary.
    spelling.starts.reserve(clusters.size() + 1);
    spelling.starts.append(0);
    for (qsizetype i = 0; i < clusters.size(); ++i) {
        respell(spelling.text, clusters.at(i));
        spelling.starts.append(spelling.text.size());
    }
    return spelling;
}

std::optional<TextRange> CanonicalText::findIn(const Spelling& spelling, const QString& wanted, qint64 from) const
{
    // Also catches a needle made only of marks, which is empty once they are stripped and would
    // otherwise match everywhere.
    if (wanted.isEmpty())
        return std::nullopt;
    const TextClusters& characters = clusters();
    // A `from` inside a character moves on to the next character's start, so the match cannot
    // begin before it.
    const qsizetype first = std::lower_bound(characters.starts().cbegin(), characters.starts().cend(), from)
        - characters.starts().cbegin();
    if (first > characters.size())
        return std::nullopt;
    const auto& starts = spelling.starts;
    qsizetype at = starts.at(first);
    for (;;) {
        at = spelling.text.indexOf(wanted, at);
        if (at < 0)
            return std::nullopt;
        // The last character that starts here, so one spelled as nothing (a
        // lone mark) before the match is not taken into it.
        const auto begin = std::upper_bound(starts.cbegin(), starts.cend(), at) - 1;
        const auto end = std::lower_bound(begin, starts.cend(), at + wanted.size());
        // Both ends must fall on character starts. Searching "ب" in a decomposed "بَ" matches
        // units 0 to 1, but the starts are 0 and 2, so it is refused. With marks stripped, "بَد"
        // is spelled "بد" with starts 0, 1, 2; "د" matches at 1, which is character 1, and maps
        // back to units 2 to 3 of the text.
        if (*begin == at && end != starts.cend() && *end == at + wanted.size()) {
            const qsizetype location = characters.start(begin - starts.cbegin());
            return TextRange::between(location, characters.start(end - starts.cbegin()));
        }
        // Steps one unit only, because a valid match may overlap the refused one.
        ++at;
    }
}

std::optional<TextRange> CanonicalText::find(const QString& needle, qint64 from) const
{
    if (!m_decomposed)
        m_decomposed = spelled(clusters(), appendDecomposed);
    return findIn(*m_decomposed, decomposed(needle), from);
}

std::optional<TextRange> CanonicalText::findIgnoringMarks(const QString& needle, qint64 from) const
{
    if (!m_unmarked)
        m_unmarked = spelled(clusters(), appendWithoutMarks<false>);
    return findIn(*m_unmarked, withoutMarks<false>(needle), from);
}

std::optional<TextRange> CanonicalText::findIgnoringCaseAndMarks(const QString& needle, qint64 from) const
{
    if (!m_folded)
        m_folded = spelled(clusters(), appendWithoutMarks<true>);
    return findIn(*m_folded, withoutMarks<true>(needle), from);
}

bool CanonicalText::equivalent(const QString& a, const QString& b)
{
    // Identical texts skip the cost of normalizing both.
    return a == b || decomposed(a) == decomposed(b);
}

bool CanonicalText::contains(const QString& text, const QString& needle)
{
    if (needle.isEmpty())
        return false;
    return CanonicalText(text).find(needle).has_value();
}
