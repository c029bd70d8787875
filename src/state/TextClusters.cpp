/*
 * Measures and cuts text by grapheme cluster while working with UTF-16 offsets underneath. The
 * class finds every boundary once and answers later questions from that list, which suits repeated
 * access. Of the free functions, some build such an index for a single use, while those that can
 * stop early walk the boundaries themselves and avoid indexing a long text.
 */
#include "state/TextClusters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Whitespace by the character's first code point (so a blank carrying a stray
// mark still counts).
bool startsWithSpace(QStringView cluster)
{
    // Needs a non-empty cluster. A surrogate pair is joined before the test, and a high surrogate
    // standing alone is tested as it is.
    const char32_t first = QChar::isHighSurrogate(cluster.front().unicode()) && cluster.size() > 1
        ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
        : cluster.front().unicode();
    return QChar::isSpace(first);
}

} // namespace

TextClusters::TextClusters(const QString& text) : m_text(text)
{
    // The list begins with 0 and ends with the text's length: a letter with one mark followed by a
    // plain letter gives 0, 2, 3, so two characters. An empty text leaves just the 0, so size() is
    // 0.
    m_starts.reserve(text.size() + 1);
    m_starts.append(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary())
        m_starts.append(next);
}

// The index must be below size(), because the next start is read as well. The view points into
// m_text and must not outlive this object.
QStringView TextClusters::at(qsizetype index) const
{
    return QStringView(m_text).mid(m_starts.at(index), m_starts.at(index + 1) - m_starts.at(index));
}

bool TextClusters::isWhitespace(qsizetype index) const
{
    return startsWithSpace(at(index));
}

qsizetype TextClusters::indexAt(qsizetype offset) const
{
    if (offset >= m_text.size())
        return size();
    // Finds the first start beyond the offset and goes back one: with starts 0, 2, 3, offset 1
    // finds the 2 and gives character 0. Negative offsets count as 0.
    const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), std::max<qsizetype>(offset, 0));
    return after - m_starts.cbegin() - 1;
}

TextRange TextClusters::range(qsizetype first, qsizetype count) const
{
    first = std::clamp<qsizetype>(first, 0, size());
    // The count is limited to what remains before it is added, so a huge count cannot overflow.
    const qsizetype end = count < 0 ? size() : first + std::min(count, size() - first);
    return TextRange::between(m_starts.at(first), m_starts.at(end));
}

QString TextClusters::mid(qsizetype first, qsizetype count) const
{
    const TextRange r = range(first, count);
    return m_text.mid(r.start, r.length);
}

std::pair<qsizetype, qsizetype> TextClusters::trimmed(qsizetype first, qsizetype end) const
{
    while (first < end && isWhitespace(first))
        ++first;
    // The lower bound stops this loop when the first one has consumed everything, so an all-blank
    // range comes back empty at its end.
    while (end > first && isWhitespace(end - 1))
        --end;
    return {first, end};
}

qsizetype characterCount(const QString& text) { return TextClusters(text).size(); }

QString characterSlice(const QString& text, qsizetype first, qsizetype count)
{
    return TextClusters(text).mid(first, count);
}

QString trimmedCharacters(const QString& text)
{
    const TextClusters clusters(text);
    const auto [first, end] = clusters.trimmed(0, clusters.size());
    return clusters.mid(first, end - first);
}

bool exceedsCharacters(const QString& text, qsizetype limit)
{
    // A character is at least one UTF-16 unit.
    if (text.size() <= limit)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) {
        if (++count > limit)
            return true;
    }
    return false;
}

// Both bounds apply, but the added mark is not counted in either. With 2 characters and 10 units
// allowed, "abc" becomes "ab…".
QString boundedText(const QString& text, qsizetype characters, qsizetype units)
{
    if (text.size() <= std::min(characters, units))
        return text;
    // One unit past the bound tells whether a boundary at the bound is real;
    // the window's own end, when the text goes on, is not one.
    const qsizetype window = std::min(text.size(), units + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), window);
    qsizetype kept = 0;
    qsizetype count = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0 && next <= units && count < characters;
         next = finder.toNextBoundary()) {
        kept = next;
        ++count;
    }
    // Reached when the text has more units than allowed characters but its clusters still fit, as
    // with three two-unit characters under limits of 3 and 10.
    if (kept == text.size())
        return text;
    return text.first(kept) + QChar(0x2026);
}

bool isBlankText(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        if (!startsWithSpace(QStringView(text).mid(start, next - start)))
            return false;
        start = next;
    }
    return true;
}

QString collapsedWhitespace(const QString& text)
{
    const TextClusters clusters(text);
    QString result;
    result.reserve(text.size());
    bool pendingBlank = false;
    for (qsizetype i = 0; i < clusters.size(); ++i) {
        if (clusters.isWhitespace(i)) {
            // A blank is owed only once something has been written, and is paid only before the
            // next visible character. Leading and trailing runs therefore vanish: " a \n b " gives
            // "a b".
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (pendingBlank)
            result.append(QLatin1Char(' '));
        pendingBlank = false;
        result.append(clusters.at(i));
    }
    return result;
}
