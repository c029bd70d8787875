#pragma once

#include <QByteArray>
#include <QVersionNumber>

#include <optional>

// What the release feed's body says, read apart from fetching it.
namespace ReleaseFeed {

// The version a feed's body lists: a JSON object whose "version" is text that
// is a version number and nothing more ("1.10", "2.0.1"). None otherwise.
std::optional<QVersionNumber> listedVersion(const QByteArray& body);

// Whether a listed version is newer than the running one; trailing zeros do
// not count (1.2 and 1.2.0 are the same release).
bool isNewer(const QVersionNumber& listed, const QVersionNumber& running);

} // namespace ReleaseFeed
