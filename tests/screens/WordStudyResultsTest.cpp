/*
 * Checks the pure functions behind the results area as tables of inputs and expected values, with
 * no widget, store or event loop. The first test turns a hand-built lookup state into what is
 * shown, the second turns derived roots into a label and spaced letters, and the third filters
 * commentary units by a query. No state passes between the tests, so rows can be added or moved
 * freely.
 */
#include "screens/WordStudyResults.h"

#include <gtest/gtest.h>

// Not "Display": with Qt GUI headers in, X11 holds that name in the global namespace.
using Shown = WordStudyResults::Display;
using WordStudyResults::State;
using Body = Shown::Body;

TEST(WordStudyResults, WhatTheResultsAreaShows)
{
    // The order is tab, searching, entries, roots, hits, linked. The last two flags default to
    // false, so a row names them only when it is about an empty query or a failure.
    const auto state = [](WordStudyTab tab, bool searching, qsizetype entries, bool roots, qsizetype hits,
                          qsizetype linked, bool queryEmpty = false, bool failed = false) {
        State s;
        s.tab = tab;
        s.queryEmpty = queryEmpty;
        s.searching = searching;
        s.failed = failed;
        s.entries = entries;
        s.hasRoots = roots;
        s.hits = hits;
        s.linked = linked;
        return s;
    };
    const auto dictionary = WordStudyTab::dictionary;
    const auto passage = WordStudyTab::passage;
    const auto all = WordStudyTab::all;
    struct Case {
        const char* name;
        State state;
        Shown expected;
    };
    // The expected values run: failure line, body, roots row, limit note; those left out keep
    // their defaults. The rows sit on both sides of each limit: 29 entries give no note and 30 do,
    // 99 hits give none and 100 do. An empty query wins over stored results, and a running lookup
    // never gives an empty view.
    const QList<Case> cases{
        {"empty query, whatever is stored", state(all, false, 30, true, 100, 3, true), {false, Body::prompt}},
        {"empty query under a failure", state(dictionary, false, 0, false, 0, 0, true, true), {true, Body::prompt}},
        {"no entry", state(dictionary, false, 0, true, 0, 0), {false, Body::noEntry}},
        {"first lookup running: no empty view", state(dictionary, true, 0, false, 0, 0), {false, Body::entries}},
        {"old entries while the next runs", state(dictionary, true, 3, true, 0, 0), {false, Body::entries, true}},
        {"entries without roots", state(dictionary, false, 3, false, 0, 0), {false, Body::entries}},
        {"29 entries", state(dictionary, false, 29, true, 0, 0), {false, Body::entries, true, false}},
        {"30 entries", state(dictionary, false, 30, true, 0, 0), {false, Body::entries, true, true}},
        {"failure over old entries", state(dictionary, false, 2, false, 0, 0, false, true), {true, Body::entries}},
        {"not in the passage", state(passage, false, 5, true, 5, 0), {false, Body::notInPassage}},
        {"passage units", state(passage, false, 0, false, 0, 2), {false, Body::units}},
        {"no hits", state(all, false, 4, true, 0, 0), {false, Body::noResults}},
        {"first search running", state(all, true, 0, false, 0, 0), {false, Body::hits}},
        {"99 hits", state(all, false, 0, false, 99, 0), {false, Body::hits, false, false}},
        {"100 hits", state(all, false, 0, false, 100, 0), {false, Body::hits, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WordStudyResults::display(c.state), c.expected);
    }
}

TEST(WordStudyResults, RootsLabelAndLetters)
{
    struct Case {
        DerivedRoots roots;
        QString label;
        QString text;
    };
    // The flag decides before the count does: an unsure result reads "Possible roots" for one root
    // or two, while a sure one reads "Root" or "Roots". Letters are parted by one space and roots
    // by a dot with two spaces on each side.
    const QList<Case> cases{
        {{{QStringLiteral("طهر")}, true}, QStringLiteral("Possible roots"), QStringLiteral("ط ه ر")},
        {{{QStringLiteral("طهر"), QStringLiteral("ظهر")}, true}, QStringLiteral("Possible roots"),
         QStringLiteral("ط ه ر  ·  ظ ه ر")},
        {{{QStringLiteral("طهر")}, false}, QStringLiteral("Root"), QStringLiteral("ط ه ر")},
        {{{QStringLiteral("قول"), QStringLiteral("قيل")}, false}, QStringLiteral("Roots"),
         QStringLiteral("ق و ل  ·  ق ي ل")},
        // A letter with its mark stays whole.
        {{{QStringLiteral("ردّ")}, false}, QStringLiteral("Root"), QStringLiteral("ر دّ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(WordStudyResults::rootsLabel(c.roots), c.label);
        EXPECT_EQ(WordStudyResults::rootsText(c.roots.roots), c.text);
    }
}

TEST(WordStudyResults, LinkedUnitsMatchOnNormalisedText)
{
    const auto unit = [](qint64 id, const QString& text) {
        Commentary c;
        c.id = id;
        c.text = text;
        return c;
    };
    // The first unit is fully vowelled, the second is plain, and the third has a hamza under its
    // alif, so each query below tests one kind of difference in spelling.
    const QList<Commentary> units{unit(1, QStringLiteral("قَالَ الشَّيْخُ: الطَّهَارَةُ")),
                                  unit(2, QStringLiteral("وأما الصلاة فواجبة")),
                                  unit(3, QStringLiteral("الصلاة بالإمام"))};
    const auto ids = [](const QList<Commentary>& found) {
        QList<qint64> list;
        for (const Commentary& c : found)
            list.append(c.id);
        return list;
    };
    EXPECT_EQ(ids(WordStudyResults::linkedUnits(units, QString())), (QList<qint64>{1, 2, 3}));
    // Punctuation leaves nothing to search for, so it acts like the empty query above and keeps
    // each unit in its order.
    EXPECT_EQ(ids(WordStudyResults::linkedUnits(units, QStringLiteral("؟!"))), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(ids(WordStudyResults::linkedUnits(units, QStringLiteral("الطهارة"))), (QList<qint64>{1}));
    EXPECT_EQ(ids(WordStudyResults::linkedUnits(units, QStringLiteral("الصلاة"))), (QList<qint64>{2, 3}));
    // The query has a bare alif where unit 3 has one with hamza; they match only because both
    // sides are normalised.
    EXPECT_EQ(ids(WordStudyResults::linkedUnits(units, QStringLiteral("بالامام"))), (QList<qint64>{3}));
    EXPECT_TRUE(WordStudyResults::linkedUnits(units, QStringLiteral("الزكاة")).isEmpty());
}
