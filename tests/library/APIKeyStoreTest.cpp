/*
 * Saves, reads and removes a key through APIKeyStore and checks the outcome from two sides:
 * through the store itself and through raw keychain jobs that know just the service and account
 * names. The fixture clears the key before each test, so the tests do not depend on their order.
 * awaitTask runs each coroutine to its end, which lets the test bodies read as plain sequential
 * code. The last test also changes and locks keyrings, so it has to put that shared state back.
 */
#include "library/APIKeyStore.h"
#include "support/AwaitTask.h"
#include "support/PrivateSession.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

// The item as another program would look it up: by the service and account
// names alone.
std::optional<QString> storedItem()
{
    QKeychain::ReadPasswordJob job(QStringLiteral("com.talverasorvik.openai"));
    // The job lives on the stack; with auto-delete on, it would also try to delete itself once
    // finished.
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("api-key"));
    auto run = [&job]() -> QCoro::Task<std::optional<QString>> {
        // The start is queued so that it runs from the event loop, after the coroutine has begun
        // to wait for finished. A signal sent before that would be missed and the wait would never
        // end.
        QMetaObject::invokeMethod(&job, [&job] { job.start(); }, Qt::QueuedConnection);
        co_await qCoro(&job, &QKeychain::Job::finished);
        // Any error gives no value, so a missing item and a failed read look the same to the
        // caller.
        if (job.error() != QKeychain::NoError)
            co_return std::nullopt;
        co_return job.textData();
    };
    return awaitTask(run());
}

// Writes raw bytes into the item, as another program could.
bool storeBytes(const QByteArray& bytes)
{
    QKeychain::WritePasswordJob job(QStringLiteral("com.talverasorvik.openai"));
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("api-key"));
    // Binary data, not text, so that bytes which are no valid UTF-8 reach the item unchanged.
    job.setBinaryData(bytes);
    auto run = [&job]() -> QCoro::Task<bool> {
        QMetaObject::invokeMethod(&job, [&job] { job.start(); }, Qt::QueuedConnection);
        co_await qCoro(&job, &QKeychain::Job::finished);
        co_return job.error() == QKeychain::NoError;
    };
    return awaitTask(run());
}

class KeyStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        SORVIK_USE_PRIVATE_SESSION();
        // Saving an empty string removes the key, and succeeds when there is none.
        ASSERT_TRUE(awaitTask(APIKeyStore::save(QString())));
    }
};

TEST_F(KeyStore, SavesReadsReplacesAndRemovesTheKey)
{
    EXPECT_FALSE(awaitTask(APIKeyStore::containsKey()));
    EXPECT_EQ(awaitTask(APIKeyStore::read()), std::nullopt);

    ASSERT_TRUE(awaitTask(APIKeyStore::save(QStringLiteral(" \n sk-first-key\t\n"))));
    EXPECT_EQ(awaitTask(APIKeyStore::read()), QStringLiteral("sk-first-key"));
    EXPECT_TRUE(awaitTask(APIKeyStore::containsKey()));
    EXPECT_EQ(storedItem(), QStringLiteral("sk-first-key"));

    ASSERT_TRUE(awaitTask(APIKeyStore::save(QStringLiteral("sk-second-مفتاح"))));
    EXPECT_EQ(awaitTask(APIKeyStore::read()), QStringLiteral("sk-second-مفتاح"));

    // Blanks are trimmed to nothing, so this save removes the item instead of storing an empty
    // one.
    EXPECT_TRUE(awaitTask(APIKeyStore::save(QStringLiteral("  "))));
    EXPECT_FALSE(awaitTask(APIKeyStore::containsKey()));
    EXPECT_EQ(awaitTask(APIKeyStore::read()), std::nullopt);
    EXPECT_EQ(storedItem(), std::nullopt);

    // Removing a key that is not there is no failure.
    EXPECT_TRUE(awaitTask(APIKeyStore::save(QString())));
}

TEST_F(KeyStore, StoredBytesThatAreNotUtf8GiveNoKey)
{
    // 0xFF never occurs in UTF-8, and 0xD9 opens a two-byte sequence that is cut off here.
    for (const QByteArray& bytes : {QByteArrayLiteral("sk-\xFF-key"), QByteArrayLiteral("sk-key-\xD9")}) {
        ASSERT_TRUE(storeBytes(bytes));
        EXPECT_EQ(awaitTask(APIKeyStore::read()), std::nullopt) << bytes.toHex().toStdString();
    }
    // The same lead byte with its second byte is valid: D9 85 is U+0645.
    ASSERT_TRUE(storeBytes(QByteArrayLiteral("sk-key-\xD9\x85")));
    EXPECT_EQ(awaitTask(APIKeyStore::read()), QStringLiteral("sk-key-م"));
}

// The stored key sits in the in-memory keyring while new items go to the login
// keyring, locked: the write fails and the stored key must still be there.
TEST_F(KeyStore, AFailedSaveKeepsTheKeyThatWasStored)
{
    ASSERT_TRUE(PrivateSession::setDefaultKeyring(QStringLiteral("session")));
    const bool stored = awaitTask(APIKeyStore::save(QStringLiteral("sk-kept")));
    // The default goes back before the save is judged, because a failed ASSERT leaves the test at
    // once and would keep "session" as the default.
    ASSERT_TRUE(PrivateSession::setDefaultKeyring(QStringLiteral("login")));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(PrivateSession::lockKeyring(QStringLiteral("login")));
    // Both results are taken while the keyring is locked and judged after it is unlocked.
    const bool saved = awaitTask(APIKeyStore::save(QStringLiteral("sk-refused")));
    const std::optional<QString> kept = awaitTask(APIKeyStore::read());
    ASSERT_TRUE(PrivateSession::unlockKeyring(QStringLiteral("login")));

    EXPECT_FALSE(saved);
    EXPECT_EQ(kept, QStringLiteral("sk-kept"));
    EXPECT_TRUE(awaitTask(APIKeyStore::save(QString())));
    EXPECT_EQ(awaitTask(APIKeyStore::read()), std::nullopt);
}

} // namespace
