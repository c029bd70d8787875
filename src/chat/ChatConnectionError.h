#pragma once

#include <QException>
#include <QString>

// Why the chat's request did not get a usable reply from the service, in
// words the user is shown. The description is looked up in the interface
// language each time it is read. Two errors are equal when their kinds are.
class ChatConnectionError : public QException {
public:
    enum class Kind { consent, missingKey, rejectedKey, rateLimit, service, timedOut };

    explicit ChatConnectionError(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString description() const;

    bool operator==(const ChatConnectionError& other) const { return m_kind == other.m_kind; }

    // Also in English, and never any part of a request or a key.
    const char* what() const noexcept override;
    void raise() const override { throw *this; }
    ChatConnectionError* clone() const override { return new ChatConnectionError(*this); }

private:
    Kind m_kind;
};

size_t qHash(const ChatConnectionError& error, size_t seed = 0);
