#pragma once

#include "library/LibraryRecords.h"
#include "state/SearchScope.h"

#include <QString>

#include <optional>

class StudyStore;

// What the home screen's content area shows, worked out from the store alone.
namespace HomeContent {

enum class State {
    loading,            // the library is opening: a busy indicator
    pending,            // nothing found yet while the search runs: blank
    meaningUnavailable, // the meaning search failed: its message and the way to the settings
    noResults,          // the search found nothing
    results,            // the result section
    library,            // the query is empty: Continue Reading and the contents
};

struct Inputs {
    bool loading = false;
    QString query; // as typed
    bool searching = false;
    qsizetype results = 0;
    qsizetype bookHits = 0;
    std::optional<QString> meaningIssue;
};

Inputs inputs(const StudyStore& store);

// The first state that applies, in the order of the enumeration.
State state(const Inputs& inputs);

// The query as the search sees it; empty when nothing in it is searchable.
bool queryIsEmpty(const QString& typed);

// The English title of the result section (to pass through L() with its count):
// commentary hits are counted, with at most the first hundred named as such;
// passages are "closest" in meaning or for a similar match, else counted.
struct SectionTitle {
    QString english;
    std::optional<qint64> count;

    bool operator==(const SectionTitle&) const = default;
};
SectionTitle sectionTitle(SearchScope scope, PassageMatchKind kind, qsizetype passages, qsizetype hits);

// What Return in the search field opens.
enum class FirstResult { nothing, passage, page };
// Acts on the lists as they are; nothing while the query is empty, since the
// lists may still hold a search no longer shown.
FirstResult firstResult(const QString& typed, qsizetype passages, qsizetype hits);

} // namespace HomeContent
