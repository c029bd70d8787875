/*
 * Checks the rules by which the home screen decides what to show, calling the functions of
 * HomeContent with plain values, without a store or a widget. Three questions are covered: which
 * state applies, how the results section is titled, and what Return opens. The first two run
 * through tables of cases, and no test depends on another.
 */
#include "app/HomeContent.h"

#include <gtest/gtest.h>

using HomeContent::FirstResult;
using HomeContent::SectionTitle;
using HomeContent::State;

TEST(HomeContentTest, TheFirstStateThatAppliesIsShown)
{
    struct Case {
        const char* name;
        HomeContent::Inputs in;
        State expected;
    };
    const QString word = QStringLiteral("الماء");
    const QString issue = QStringLiteral("Meaning search needs your consent.");
    // The inputs stand in this order: loading, the query, whether a search is due or running,
    // passages found, commentary hits found, and the meaning search's issue. Neighbouring rows
    // often differ in one input, which shows which one decides: the issue gives meaningUnavailable
    // only once the search flag is false.
    const QList<Case> cases{
        {"loading wins over everything", {true, word, true, 3, 0, issue}, State::loading},
        {"empty query: the library", {false, QString(), false, 0, 0, {}}, State::library},
        {"only punctuation and marks: the library", {false, QStringLiteral("،، َ ."), false, 4, 0, {}},
         State::library},
        {"typing, nothing yet: blank", {false, word, true, 0, 0, {}}, State::pending},
        {"typing over a meaning failure: still blank", {false, word, true, 0, 0, issue}, State::pending},
        {"meaning failure", {false, word, false, 0, 0, issue}, State::meaningUnavailable},
        {"nothing found", {false, word, false, 0, 0, {}}, State::noResults},
        {"old results stay while the next search runs", {false, word, true, 2, 0, {}}, State::results},
        {"commentary hits", {false, word, false, 0, 5, {}}, State::results},
    };
    // A failed case does not end the loop, and its name tells which rule broke.
    for (const Case& c : cases)
        EXPECT_EQ(HomeContent::state(c.in), c.expected) << c.name;
}

TEST(HomeContentTest, SectionTitlesFollowTheScopeFirstAndTheMatchKindSecond)
{
    struct Case {
        SearchScope scope;
        PassageMatchKind kind;
        qsizetype passages;
        qsizetype hits;
        // The English text, then the number to put into it; empty braces mean that the title
        // carries no number.
        SectionTitle expected;
    };
    // The edge lies at 100 hits: 99 are counted as they are, while 100 become "First 100 Pages"
    // with no number. Passages have no such edge, so 150 are still counted. In the meaning scope
    // even an exact match keeps the scope's own title.
    const QList<Case> cases{
        {SearchScope::commentaries, PassageMatchKind::none, 0, 100, {QStringLiteral("First 100 Pages"), {}}},
        {SearchScope::commentaries, PassageMatchKind::none, 0, 99, {QStringLiteral("%lld Pages"), 99}},
        {SearchScope::commentaries, PassageMatchKind::none, 0, 1, {QStringLiteral("%lld Pages"), 1}},
        {SearchScope::matn, PassageMatchKind::exact, 1, 0, {QStringLiteral("%lld Passages"), 1}},
        {SearchScope::matn, PassageMatchKind::exact, 150, 0, {QStringLiteral("%lld Passages"), 150}},
        {SearchScope::matn, PassageMatchKind::similar, 12, 0, {QStringLiteral("Closest Matches"), {}}},
        {SearchScope::meaning, PassageMatchKind::similar, 40, 0, {QStringLiteral("Closest in Meaning"), {}}},
        {SearchScope::meaning, PassageMatchKind::exact, 3, 0, {QStringLiteral("Closest in Meaning"), {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HomeContent::sectionTitle(c.scope, c.kind, c.passages, c.hits), c.expected)
            << c.expected.english.toStdString() << " " << c.passages << "/" << c.hits;
    }
}

TEST(HomeContentTest, ReturnOpensPassagesFirstThenHitsAndNothingWithoutAQuery)
{
    const QString word = QStringLiteral("السواك");
    // The number of hits matters only when there are no passages: 2 and 5 give a passage, 0 and 5
    // a page.
    EXPECT_EQ(HomeContent::firstResult(word, 2, 5), FirstResult::passage);
    EXPECT_EQ(HomeContent::firstResult(word, 0, 5), FirstResult::page);
    EXPECT_EQ(HomeContent::firstResult(word, 0, 0), FirstResult::nothing);
    // Cleared, or only marks: the lists may still hold a search no longer shown.
    EXPECT_EQ(HomeContent::firstResult(QString(), 2, 5), FirstResult::nothing);
    EXPECT_EQ(HomeContent::firstResult(QStringLiteral(" ،ً "), 2, 0), FirstResult::nothing);
}
