/*
 * Checks by tables of cases how loosely typed build values become a version text and a privacy
 * address. Both functions take a QVariant and accept text alone, though QVariant could convert
 * several of the other values.
 */
#include "screens/ReleaseInformation.h"

#include "BuildInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(ReleaseInformation, VersionJoinsTheShortVersionAndTheBuildAndTreatsOtherValuesAsEmpty)
{
    struct Case {
        QVariant shortVersion;
        QVariant build;
        const char* expected;
    };
    // The number 14 is not turned into "14" but counts as empty, which leaves " (212)". The space
    // and the brackets stay even when both values are empty.
    const Case cases[] = {
        {QStringLiteral("1.4"), QStringLiteral("212"), "1.4 (212)"},
        {QStringLiteral("1.4"), QVariant(), "1.4 ()"},
        {QVariant(), QVariant(), " ()"},
        {QVariant(14), QStringLiteral("212"), " (212)"},
        {QStringLiteral("1.4"), QVariant(true), "1.4 ()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReleaseInformation::version(c.shortVersion, c.build), QLatin1String(c.expected)) << c.expected;

    EXPECT_EQ(ReleaseInformation::version(),
              QStringLiteral("%1 (%2)").arg(QLatin1String(BuildInfo::shortVersion), QLatin1String(BuildInfo::buildNumber)));
}

TEST(ReleaseInformation, PrivacyAddressNeedsTextThatParsesAsHttpsWithAHost)
{
    struct Case {
        QVariant value;
        bool accepted;
    };
    // Capital HTTPS is refused, although QUrl reads that scheme as https. The last case holds a
    // good address, but as a QUrl and not as text.
    const Case cases[] = {
        {QStringLiteral("https://talverasorvik.org/privacy"), true},
        {QStringLiteral("http://talverasorvik.org/privacy"), false},
        {QStringLiteral("https:///privacy"), false},
        {QStringLiteral("https:privacy"), false},
        {QStringLiteral("HTTPS://talverasorvik.org/privacy"), false},
        {QStringLiteral("https://talverasorvik.org/pri vacy"), false},
        {QStringLiteral("https://exa mple.org/"), false},
        {QStringLiteral(""), false},
        {QVariant(), false},
        {QVariant(42), false},
        {QVariant(QUrl(QStringLiteral("https://talverasorvik.org/privacy"))), false},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = ReleaseInformation::privacyPolicyURL(c.value);
        EXPECT_EQ(url.has_value(), c.accepted) << c.value.toString().toStdString();
        if (url) {
            // An accepted address comes back exactly as it was written.
            EXPECT_EQ(url->toString(), c.value.toString());
        }
    }
}

} // namespace
