/*
 * Pairs each failure kind with the text shown for it. A citation diagnostic stays out of that text
 * and is handed over separately by citationDetails.
 */
#include "chat/StudyChatError.h"

// description() reads m_kind and m_text, so m_what has to stay declared after both. Storing the
// bytes keeps the pointer from what() valid as long as the exception lives.
StudyChatError::StudyChatError(Kind kind, QString text)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_what(description().toUtf8())
{
}

StudyChatError StudyChatError::invalidArguments(const QString& message) { return {Kind::invalidArguments, message}; }

StudyChatError StudyChatError::invalidCitations(const QString& diagnostic) { return {Kind::invalidCitations, diagnostic}; }

StudyChatError StudyChatError::invalidResponse() { return {Kind::invalidResponse, {}}; }

StudyChatError StudyChatError::incomplete() { return {Kind::incomplete, {}}; }

StudyChatError StudyChatError::limitReached() { return {Kind::limitReached, {}}; }

QString StudyChatError::description() const
{
    switch (m_kind) {
    case Kind::invalidArguments:
        return m_text;
    case Kind::invalidCitations:
        return QStringLiteral("The answer could not be verified against its source excerpts. Try asking a narrower question.");
    case Kind::invalidResponse:
        return QStringLiteral("The chat service returned an unexpected reply. Please try again.");
    case Kind::incomplete:
        return QStringLiteral("The chat service could not finish the answer. Try asking a narrower question.");
    case Kind::limitReached:
        // Leaves the switch for the closing return, which also serves as the function's result for
        // any value not listed.
        break;
    }
    return QStringLiteral("The research limit for this question was reached. Try a narrower question or a specific page.");
}

std::optional<QString> StudyChatError::citationDetails() const
{
    // Tested by kind because invalidArguments fills m_text too.
    if (m_kind == Kind::invalidCitations)
        return m_text;
    return std::nullopt;
}
