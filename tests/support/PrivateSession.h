#pragma once

#include <QString>
#include <gtest/gtest.h>

// Tests that write the system's secret store or the application's own settings
// run only inside scripts/test's throw-away session (its own D-Bus, keyring and
// HOME), never against a developer's real key and preferences. There is one key
// item and one settings file, so such tests also take turns: the first use in a
// process waits for a lock that the process then holds until it exits.
namespace PrivateSession {

bool enter();

// The keyrings of the session's secret store: "login" (the default, where new
// items go) and "session" (in memory). These point the default at one of them
// and lock or unlock one; each returns whether the secret store did so.
bool setDefaultKeyring(const QString& keyring);
bool lockKeyring(const QString& keyring);
// With the password scripts/test gave the login keyring.
bool unlockKeyring(const QString& keyring);

} // namespace PrivateSession

#define SORVIK_USE_PRIVATE_SESSION()                                                                   \
    do {                                                                                               \
        if (!PrivateSession::enter())                                                                  \
            GTEST_SKIP() << "needs the private keyring and settings session that scripts/test starts"; \
    } while (false)
