/*
 * Turns the values fixed at build time into the version text and the web address of the privacy
 * policy. The functions without arguments pass those values to the overloads, which hold the rules
 * and accept a value of whatever type.
 */
#include "screens/ReleaseInformation.h"

#include "BuildInfo.h"

namespace {

// The type is checked first because toString would also convert a number: 42 counts as empty text
// here, not as "42".
QString textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

namespace ReleaseInformation {

QString version()
{
    return version(QString::fromUtf8(BuildInfo::shortVersion), QString::fromUtf8(BuildInfo::buildNumber));
}

std::optional<QUrl> privacyPolicyURL() { return privacyPolicyURL(QString::fromUtf8(BuildInfo::privacyPolicyUrl)); }

QString version(const QVariant& shortVersion, const QVariant& build)
{
    // "1.2" and "34" give "1.2 (34)"; two missing values give " ()".
    return textOf(shortVersion) + QStringLiteral(" (") + textOf(build) + QStringLiteral(")");
}

std::optional<QUrl> privacyPolicyURL(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    const QUrl url(text, QUrl::StrictMode);
    // A text such as "https:policy" can parse without naming a host, so validity alone is not
    // enough.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // QUrl lower-cases the scheme, so "HTTPS://" would pass a check of url.scheme().
    if (!text.startsWith(QLatin1String("https:")))
        return std::nullopt;
    return url;
}

} // namespace ReleaseInformation
