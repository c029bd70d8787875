/*
 * Builds the error's readable text from its kind and message, and keeps a UTF-8 copy made at
 * construction.
 */
#include "library/LibraryError.h"

LibraryError::LibraryError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_what(description().toUtf8())
{
}

LibraryError LibraryError::database(const QString& message) { return LibraryError(Kind::database, message); }

LibraryError LibraryError::missingDatabase() { return LibraryError(Kind::missingDatabase, QString()); }

QString LibraryError::description() const
{
    if (m_kind == Kind::missingDatabase)
        return QStringLiteral(
            "The offline library could not be found. Rebuild the corpus and include library.sqlite in the app resources.");
    return QStringLiteral("The library could not be read: ") + m_message;
}
