/*
 * Each factory fixes a kind and the one text that kind carries: the service's message for a server
 * failure, the log's reason for a missing index. The constructor joins description and reason into
 * the bytes that what() hands out.
 */
#include "library/MeaningSearchError.h"

#include "settings/AppLanguage.h"

MeaningSearchError::MeaningSearchError(Kind kind, QString message, QString reason)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_reason(std::move(reason))
{
    // Needs m_kind and m_message already set. The text keeps the language of this moment, unlike
    // later calls of description(). It is stored as bytes because what() returns a bare pointer
    // into them.
    QString what = description();
    if (!m_reason.isEmpty())
        what += QStringLiteral(" (") + m_reason + QLatin1Char(')');
    m_what = what.toUtf8();
}

MeaningSearchError MeaningSearchError::server(const QString& message) { return MeaningSearchError(Kind::server, message, {}); }

MeaningSearchError MeaningSearchError::missingKey() { return MeaningSearchError(Kind::missingKey, {}, {}); }

MeaningSearchError MeaningSearchError::consentRequired() { return MeaningSearchError(Kind::consentRequired, {}, {}); }

MeaningSearchError MeaningSearchError::missingIndex(const QString& reason)
{
    return MeaningSearchError(Kind::missingIndex, {}, reason);
}

MeaningSearchError MeaningSearchError::rejectedKey() { return MeaningSearchError(Kind::rejectedKey, {}, {}); }

QString MeaningSearchError::description() const
{
    switch (m_kind) {
    case Kind::missingKey:
        return L(QStringLiteral("Add your OpenAI API key in Settings to search by meaning."));
    case Kind::consentRequired:
        return L(QStringLiteral("Allow sending meaning searches to OpenAI in Settings before using this feature."));
    case Kind::missingIndex:
        return L(QStringLiteral("The meaning index is missing from this build. Run Scripts/build_embeddings."));
    case Kind::rejectedKey:
        return L(QStringLiteral("OpenAI did not accept the API key. Check it in Settings."));
    // The one kind without a fixed text: it leaves the switch and returns the message it was
    // given.
    case Kind::server:
        break;
    }
    return m_message;
}
