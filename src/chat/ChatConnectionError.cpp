/*
 * Gives each kind of chat failure one fixed English sentence, which what() returns as it stands
 * and description() uses as the text to show in the interface language.
 */
#include "chat/ChatConnectionError.h"

#include "settings/AppLanguage.h"

#include <QHashFunctions>

namespace {

// Each return is a string literal, so the pointer stays valid for the whole run and what() can
// hand it out without allocating. The service kind leaves the switch and takes the general
// sentence at the end.
const char* english(ChatConnectionError::Kind kind)
{
    switch (kind) {
    case ChatConnectionError::Kind::consent:
        return "Allow sending chat questions and text excerpts to OpenAI in Settings.";
    case ChatConnectionError::Kind::missingKey:
        return "Add your OpenAI API key in Settings to use Study Chat.";
    case ChatConnectionError::Kind::rejectedKey:
        return "OpenAI did not accept the API key. Check it in Settings.";
    case ChatConnectionError::Kind::rateLimit:
        return "OpenAI is rate limited or your API credit is exhausted. Check your account and try again.";
    case ChatConnectionError::Kind::timedOut:
        return "The chat service did not answer in time. Please try again.";
    case ChatConnectionError::Kind::service:
        break;
    }
    return "The chat service is unavailable. Please try again.";
}

} // namespace

// fromLatin1 reads one character per byte, so the sentences in english() must stay within Latin-1.
QString ChatConnectionError::description() const { return L(QString::fromLatin1(english(m_kind))); }

const char* ChatConnectionError::what() const noexcept { return english(m_kind); }

size_t qHash(const ChatConnectionError& error, size_t seed) { return qHash(int(error.kind()), seed); }
