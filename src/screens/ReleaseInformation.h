#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// The version text and the privacy-policy address this build was made with.
// Both are read anew at every use.
namespace ReleaseInformation {

// The short version, " (", the build, ")".
QString version();
// The privacy policy on the web; none unless the build names a secure address.
std::optional<QUrl> privacyPolicyURL();

// The same rules for any stored values: a value that is missing or not text
// counts as empty text; an address counts only when it is text that parses
// strictly, with the scheme written exactly "https" and a host.
QString version(const QVariant& shortVersion, const QVariant& build);
std::optional<QUrl> privacyPolicyURL(const QVariant& value);

} // namespace ReleaseInformation
