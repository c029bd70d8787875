#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The user's OpenAI API key, one item of the system's secret store (service
// "com.talverasorvik.openai", account "api-key"). There is no fallback to a
// plain file: without a secret store there is no key. Every operation is
// awaited on the main thread, whose event loop carries the secret store's replies.
namespace APIKeyStore {

// The stored key; none when there is no item, the store refuses, or the stored
// bytes are not UTF-8.
QCoro::Task<std::optional<QString>> read();

// Whether a key is stored.
QCoro::Task<bool> containsKey();

// Stores the key without surrounding white space, in place of the one stored;
// an empty or blank key removes it. A failed save leaves the stored key as it
// was. Returns whether the store did what was asked.
QCoro::Task<bool> save(QString key);

} // namespace APIKeyStore
