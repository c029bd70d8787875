/*
 * Checks that a consent is kept under its own key in the settings file, counts as given only when
 * a boolean true is stored there, and is written and announced to listeners as soon as it is set.
 */
#include "settings/Consent.h"
#include "settings/Defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Consent, OnlyAStoredTrueUnderItsOwnKeyCounts)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
    EXPECT_EQ(Consents::key(Consent::meaningSearch), QStringLiteral("meaningSearchConsent.v1"));
    EXPECT_EQ(Consents::key(Consent::studyChat), QStringLiteral("studyChatConsent.v1"));

    struct Case {
        const char* name;
        QVariant stored;
        bool given;
    };
    // The text "true" and the number 1 would both convert to true in a QVariant, so reading has to
    // check the stored type and not just convert.
    const QList<Case> cases{
        {"absent", QVariant(), false},
        {"true", true, true},
        {"false", false, false},
        {"the text true", QStringLiteral("true"), false},
        {"a number", 1, false},
    };
    for (const Consent consent : {Consent::meaningSearch, Consent::studyChat}) {
        const Consent other = consent == Consent::meaningSearch ? Consent::studyChat : Consent::meaningSearch;
        for (const Case& c : cases) {
            SCOPED_TRACE(Consents::key(consent).toStdString() + " " + c.name);
            // The second round would otherwise start with the 1 that the last case of the first
            // round left under the other key.
            defaults.remove(Consents::key(other));
            if (c.stored.isValid())
                defaults.setValue(Consents::key(consent), c.stored);
            else
                defaults.remove(Consents::key(consent));
            EXPECT_EQ(Consents::given(consent, defaults), c.given);
            EXPECT_FALSE(Consents::given(other, defaults));
        }
    }
}

TEST(Consent, TheSwitchStoresABooleanAndTellsTheKeysFollowers)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.json"));
    Defaults defaults(file);
    QStringList changed;
    QObject::connect(&defaults, &Defaults::changed, &defaults, [&](const QString& key) { changed.append(key); });

    Consents::set(Consent::studyChat, true, defaults);
    // A second Defaults opened on the same file sees only what has reached the disk.
    EXPECT_TRUE(Consents::given(Consent::studyChat, Defaults(file))) << "written at once";
    Consents::set(Consent::studyChat, false, defaults);
    EXPECT_FALSE(Consents::given(Consent::studyChat, defaults));
    // Withdrawing a consent stores false and does not remove the key.
    EXPECT_EQ(defaults.value(QStringLiteral("studyChatConsent.v1")), QVariant(false));
    EXPECT_EQ(changed, (QStringList{QStringLiteral("studyChatConsent.v1"), QStringLiteral("studyChatConsent.v1")}));
}

} // namespace
