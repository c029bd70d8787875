#include "state/CanonicalText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

QString decomposed(const QString& text) { return text.normalized(QString::NormalizationForm_D); }

// Appends one cluster in its decomposed spelling; a single code unit with no
// decomposition is already in that form, which spares most of the text a copy.
void appendDecomposed(QString& out, QStringView cluster)
{
    if (cluster.size() == 1 && cluster.front().decompositionTag() == QChar::NoDecomposition)
        out.append(cluster.front());
    else
        out.append(decomposed(cluster.toString()));
}

} // namespace

CanonicalText::CanonicalText(const QString& text) : m_text(text) {}

void CanonicalText::prepare() const
{
    if (m_prepared)
        return;
    m_prepared = true;
    const QString& text = m_text;
    m_decomposed.reserve(text.size());
    m_boundaries.append(0);
    m_decomposedBoundaries.append(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype previous = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        appendDecomposed(m_decomposed, QStringView(text).mid(previous, next - previous));
        m_boundaries.append(next);
        m_decomposedBoundaries.append(m_decomposed.size());
        previous = next;
    }
}

std::optional<TextRange> CanonicalText::find(const QString& needle, qint64 from) const
{
    const QString wanted = decomposed(needle);
    if (wanted.isEmpty())
        return std::nullopt;
    prepare();
    const auto firstCluster = std::lower_bound(m_boundaries.cbegin(), m_boundaries.cend(), from);
    if (firstCluster == m_boundaries.cend())
        return std::nullopt;
    qsizetype at = m_decomposedBoundaries.at(firstCluster - m_boundaries.cbegin());
    for (;;) {
        at = m_decomposed.indexOf(wanted, at);
        if (at < 0)
            return std::nullopt;
        const auto begin = std::lower_bound(m_decomposedBoundaries.cbegin(), m_decomposedBoundaries.cend(), at);
        const auto end = std::lower_bound(begin, m_decomposedBoundaries.cend(), at + wanted.size());
        if (*begin == at && end != m_decomposedBoundaries.cend() && *end == at + wanted.size()) {
            const qsizetype location = m_boundaries.at(begin - m_decomposedBoundaries.cbegin());
            return TextRange{location, m_boundaries.at(end - m_decomposedBoundaries.cbegin()) - location};
        }
        ++at;
    }
}

bool CanonicalText::equivalent(const QString& a, const QString& b)
{
    return a == b || decomposed(a) == decomposed(b);
}

bool CanonicalText::contains(const QString& text, const QString& needle)
{
    if (needle.isEmpty())
        return false;
    return CanonicalText(text).find(needle).has_value();
}
