/*
 * Turns a commentary record into the label, symbol name and notice shown for its link, from the
 * record alone and without keeping any state.
 */
#include "reader/LinkStatus.h"

#include "library/LibraryRecords.h"

namespace LinkStatus {

QString label(const Commentary& unit)
{
    // Tested before the evidence: a book page that has an excerpt but no evidence gets this label,
    // not the one about a missing link.
    if (unit.isBookPage && !unit.sourceExcerpt.isEmpty())
        return QStringLiteral("Page contains checked excerpt");
    if (unit.evidence.isEmpty())
        return QStringLiteral("Book page · no synchronized link");
    // From here on the unit has evidence, so its status decides; a status not named here reads as
    // unreviewed.
    if (unit.status == QLatin1String("source-checked"))
        return QStringLiteral("Source checked");
    if (unit.status == QLatin1String("reviewed"))
        return QStringLiteral("Reviewed");
    return QStringLiteral("Unreviewed link");
}

QString symbol(const Commentary& unit)
{
    return unit.isChecked() ? QStringLiteral("checkmark.seal") : QStringLiteral("info.circle");
}

bool showsMatch(const Commentary& unit)
{
    return !unit.evidence.isEmpty() && unit.method != QLatin1String("same-printed-page");
}

QString excerptNotice(const Commentary& unit)
{
    if (unit.sourceExcerpt.isEmpty())
        return {};
    return unit.isBookPage
        ? QStringLiteral("Only the recorded excerpt was source checked; the full page is shown for continuous reading.")
        : QStringLiteral("Showing the checked excerpt, not the full page.");
}

} // namespace LinkStatus
