/*
 * Turns store values into the home screen's choices: the state shown, the result title and what
 * Return opens. inputs() takes a snapshot, and the other functions work from their arguments
 * alone. state() and firstResult() share queryIsEmpty(), so they agree on what counts as an empty
 * query.
 */
#include "app/HomeContent.h"

#include "library/ArabicText.h"
#include "state/StudyStore.h"

namespace HomeContent {

Inputs inputs(const StudyStore& store)
{
    Inputs in;
    in.loading = store.loading();
    in.query = store.query();
    in.searching = store.searching();
    in.results = store.results().size();
    in.bookHits = store.bookHits().size();
    in.meaningIssue = store.meaningIssue();
    return in;
}

bool queryIsEmpty(const QString& typed) { return ArabicText::normalize(typed).isEmpty(); }

State state(const Inputs& in)
{
    if (in.loading)
        return State::loading;
    const bool empty = queryIsEmpty(in.query);
    // Anything found wins over a running search or a meaning issue: 3 results while searching
    // still give results.
    if (!empty && in.results == 0 && in.bookHits == 0) {
        if (in.searching)
            return State::pending;
        return in.meaningIssue ? State::meaningUnavailable : State::noResults;
    }
    return empty ? State::library : State::results;
}

SectionTitle sectionTitle(SearchScope scope, PassageMatchKind kind, qsizetype passages, qsizetype hits)
{
    switch (scope) {
    case SearchScope::commentaries:
        // 99 hits give a counted title; 100 give the fixed one, without a count.
        if (hits > 99)
            return {QStringLiteral("First 100 Pages"), std::nullopt};
        return {QStringLiteral("%lld Pages"), qint64(hits)};
    case SearchScope::meaning:
        return {QStringLiteral("Closest in Meaning"), std::nullopt};
    case SearchScope::matn:
        break;
    }
    if (kind == PassageMatchKind::similar)
        return {QStringLiteral("Closest Matches"), std::nullopt};
    return {QStringLiteral("%lld Passages"), qint64(passages)};
}

FirstResult firstResult(const QString& typed, qsizetype passages, qsizetype hits)
{
    if (queryIsEmpty(typed))
        return FirstResult::nothing;
    // A passage is preferred when both lists have entries.
    if (passages > 0)
        return FirstResult::passage;
    if (hits > 0)
        return FirstResult::page;
    return FirstResult::nothing;
}

} // namespace HomeContent
