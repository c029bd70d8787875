/*
 * Maps search scopes to their stored text and back, and narrows them to what this build offers.
 * Reading back compares against rawValue, so each string is spelled in one place.
 */
#include "state/SearchScope.h"

#include "library/MeaningSearch.h"

namespace SearchScopes {

QString rawValue(SearchScope scope)
{
    switch (scope) {
    case SearchScope::matn:
        return QStringLiteral("matn");
    case SearchScope::commentaries:
        return QStringLiteral("commentaries");
    case SearchScope::meaning:
        return QStringLiteral("meaning");
    }
    return QString();
}

std::optional<SearchScope> fromRawValue(const QString& raw)
{
    // A new scope must join this list too, or its stored text reads back as nullopt.
    for (SearchScope scope : {SearchScope::matn, SearchScope::commentaries, SearchScope::meaning}) {
        if (rawValue(scope) == raw)
            return scope;
    }
    return std::nullopt;
}

QList<SearchScope> allCases()
{
    if (MeaningSearch::isAvailable())
        return {SearchScope::matn, SearchScope::commentaries, SearchScope::meaning};
    return {SearchScope::matn, SearchScope::commentaries};
}

SearchScope offered(const QString& raw)
{
    const std::optional<SearchScope> scope = fromRawValue(raw);
    // Unknown text and a known scope that is not offered both end as matn; so does "Matn", as the
    // comparison is case-sensitive.
    return scope && allCases().contains(*scope) ? *scope : SearchScope::matn;
}

} // namespace SearchScopes
