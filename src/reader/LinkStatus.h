#pragma once

#include <QString>

struct Commentary;

// How a unit's link to the open passage is described beside it.
namespace LinkStatus {

// The English label of the unit's link (shown through L()).
QString label(const Commentary& unit);
// "checkmark.seal" for a checked link (source-checked, reviewed), else "info.circle".
QString symbol(const Commentary& unit);
// Whether the information shows what the link was matched on: not for a match
// by printed page, whose evidence is the page itself.
bool showsMatch(const Commentary& unit);
// The English note on the checked excerpt, or empty when the unit has none.
QString excerptNotice(const Commentary& unit);

} // namespace LinkStatus
