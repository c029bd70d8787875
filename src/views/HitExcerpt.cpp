/*
 * Searches the text and cuts the excerpt by clusters, not by QString offsets.
 */
#include "views/HitExcerpt.h"

#include "state/CanonicalText.h"

#include <algorithm>

namespace {

const qsizetype contextBefore = 70;
const qsizetype excerptLength = 340;

} // namespace

QString hitExcerpt(const QString& text, const QString& query)
{
    const CanonicalText searched(text);
    const TextClusters& characters = searched.clusters();
    const std::optional<TextRange> match = searched.findIgnoringCaseAndMarks(query);
    if (!match)
        return characters.mid(0, excerptLength);
    // The match's offset becomes a cluster index first: a match at 200 starts at 130, one at 50 at
    // 0.
    const qsizetype start = std::max<qsizetype>(characters.indexAt(match->start) - contextBefore, 0);
    const QString excerpt = characters.mid(start, excerptLength);
    return start > 0 ? QStringLiteral("… ") + excerpt : excerpt;
}
