/*
 * Checks how a text is divided into coloured spans and how those results are cached.
 * readingSpans() takes the text with its optional matn, source, lemmas and marks, and a
 * CommentarySource built from an edition, which decides the tones. Its list is in drawing order:
 * source tones, then matn quotations, then marks, so that a later span lies over an earlier one.
 * ReadingSpanCache returns the same lists, and its build count shows whether a call was answered
 * from memory.
 */
#include "library/SorvikEdition.h"
#include "reader/CommentarySource.h"
#include "reader/ReadingSpans.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <limits>

namespace {

using Role = ReadingSpan::Role;

// Both texts share the run in quoted and go on differently after it, so the expected quotation
// ends there. In the commentary it starts at 11 and is 24 units long.
const QString passage = QStringLiteral("الصلاة واجبة على كل مسلم بالغ عاقل");
const QString commentary = QStringLiteral("قال المصنف الصلاة واجبة على كل مسلم وهذا ظاهر في الباب");
const QString quoted = QStringLiteral("الصلاة واجبة على كل مسلم");

// Takes the first occurrence. A part that is not in the text gives a start of -1, so the parts
// passed in must be spelled exactly as there.
TextRange rangeOf(const QString& text, const QString& part)
{
    return TextRange{text.indexOf(part), part.size()};
}

// Each call makes a new id, so two marks with equal ranges are still different inputs.
AnnotationMark mark(bool isNote, TextRange range)
{
    return AnnotationMark{QUuid::createUuid(), isNote, range, QString(), QString()};
}

struct SpanRow {
    const char* name;
    SorvikEdition edition;
    ReadingTextInputs inputs;
    QList<ReadingSpan> expected;
};

} // namespace

TEST(ReadingSpans, ColoursQuotationsTonesAndMarksInDrawingOrder)
{
    const QString lemmaText = QStringLiteral("(قوله الصلاة واجبة) أي فرض عين");
    const QString lemma = QStringLiteral("الصلاة واجبة");
    // This note covers 36..45 and the highlight below covers 42..48. Both are expected whole: the
    // shared units 42..45 are not split, and the order in the list decides which is on top.
    const TextRange note = rangeOf(commentary, QStringLiteral("وهذا ظاهر"));
    const TextRange overlapping = rangeOf(commentary, QStringLiteral("ظاهر في"));

    // Where a lemma list is given, its words are searched for in the text. In lemmaText the list
    // is empty and the lemma is read from the text itself: {6, 12}, without the parentheses and
    // the word that introduces it. The same source can take another tone in another edition, as
    // tovrin does. In the last row the text is 55 units long, so {52, 40} becomes {52, 3} and {-3,
    // 5} becomes {0, 2}. The last mark's start plus length would overflow, yet it must end up as
    // {5, 50}.
    const QList<SpanRow> rows{
        {"the matn alone is drawn in its base colour only",
         SorvikEdition::talvera(),
         {passage, std::nullopt, QStringLiteral("matn"), true, {}, {}},
         {}},
        {"a commentary colours only the quoted words, bold, in matn red",
         SorvikEdition::talvera(),
         {commentary, passage, QStringLiteral("quenor"), false, {}, {}},
         {{rangeOf(commentary, quoted), Role::matnQuotation, Tones::matnRed, true}}},
        {"Talvera has no tones whatever the lemmas",
         SorvikEdition::talvera(),
         {commentary, std::nullopt, QStringLiteral("quenor"), false, {lemma}, {}},
         {}},
        {"a commentary with a gloss: its lemmas first, then quotations",
         SorvikEdition::ostrane(),
         {commentary, passage, QStringLiteral("varnek"), false, {lemma}, {}},
         {{rangeOf(commentary, lemma), Role::sourceTone, Tones::blue, true},
          {rangeOf(commentary, quoted), Role::matnQuotation, Tones::matnRed, true}}},
        {"a gloss's lemmas in its commentary's tone",
         SorvikEdition::ostrane(),
         {lemmaText, std::nullopt, QStringLiteral("melcot"), false, {}, {}},
         {{rangeOf(lemmaText, lemma), Role::sourceTone, Tones::blue, true}}},
        {"tovrin glosses sodvell in Ostrane: purple",
         SorvikEdition::ostrane(),
         {lemmaText, std::nullopt, QStringLiteral("tovrin"), false, {}, {}},
         {{rangeOf(lemmaText, lemma), Role::sourceTone, Tones::purple, true}}},
        {"tovrin glosses delvash in Quillane: blue",
         SorvikEdition::quillane(),
         {lemmaText, std::nullopt, QStringLiteral("tovrin"), false, {}, {}},
         {{rangeOf(lemmaText, lemma), Role::sourceTone, Tones::blue, true}}},
        {"a zero-length note leaves the text bare",
         SorvikEdition::talvera(),
         {commentary, std::nullopt, QStringLiteral("quenor"), false, {}, {mark(true, {0, 0})}},
         {}},
        {"marks in list order after quotations; a later highlight over a note",
         SorvikEdition::talvera(),
         {commentary, passage, QStringLiteral("quenor"), false, {}, {mark(true, note), mark(false, overlapping)}},
         {{rangeOf(commentary, quoted), Role::matnQuotation, Tones::matnRed, true},
          {note, Role::note, Tones::note, false},
          {overlapping, Role::highlight, Tones::highlight, false}}},
        {"a mark past the end is cut, one wholly outside or backwards skipped",
         SorvikEdition::talvera(),
         {commentary, std::nullopt, std::nullopt, false, {},
          {mark(false, {commentary.size() - 3, 40}), mark(true, {commentary.size() + 2, 5}), mark(false, {10, -4}),
           mark(true, {-3, 5}), mark(false, {5, std::numeric_limits<qsizetype>::max()})}},
         {{{commentary.size() - 3, 3}, Role::highlight, Tones::highlight, false},
          {{0, 2}, Role::note, Tones::note, false},
          {{5, commentary.size() - 5}, Role::highlight, Tones::highlight, false}}},
    };
    for (const SpanRow& row : rows) {
        SCOPED_TRACE(row.name);
        const CommentarySource source(row.edition);
        const QList<ReadingSpan> spans = readingSpans(row.inputs, source);
        // Stops this test when the counts differ, since the loop below indexes both lists by the
        // same number.
        ASSERT_EQ(spans.size(), row.expected.size());
        // Comparing field by field names the part that differs, and the two traces give the row
        // and the span.
        for (qsizetype i = 0; i < spans.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(spans[i].range.start, row.expected[i].range.start);
            EXPECT_EQ(spans[i].range.length, row.expected[i].range.length);
            EXPECT_EQ(spans[i].role, row.expected[i].role);
            EXPECT_EQ(spans[i].tone, row.expected[i].tone);
            EXPECT_EQ(spans[i].bold, row.expected[i].bold);
        }
    }
}

TEST(ReadingSpanCache, ReusesEqualInputsAndRebuildsForAnyChange)
{
    const SorvikEdition talvera = SorvikEdition::talvera();
    const CommentarySource source(talvera);
    ReadingSpanCache cache;
    ReadingTextInputs inputs{commentary, passage, QStringLiteral("quenor"), false, {}, {}};

    // The first call builds and the second must be served from the cache, which the count of 1
    // shows; equal lists alone would not prove it.
    const QList<ReadingSpan> first = cache.spans(inputs, source);
    EXPECT_EQ(cache.spans(inputs, source), first);
    EXPECT_EQ(cache.builds(), 1);

    // A highlight at 0..2 lies before the quotation that starts at 11, so it adds one span and
    // leaves the first one as it was.
    inputs.marks.append(mark(false, {0, 3}));
    EXPECT_EQ(cache.spans(inputs, source).size(), first.size() + 1);
    EXPECT_EQ(cache.builds(), 2);

    // Another edition's table may colour the same text differently.
    const SorvikEdition ostrane = SorvikEdition::ostrane();
    // The inputs are unchanged since the last call, so the third build shows that the source is
    // part of what the cache compares.
    const CommentarySource other(ostrane);
    cache.spans(inputs, other);
    EXPECT_EQ(cache.builds(), 3);
}

TEST(ReadingSpanCache, ACollidingHashNeverGivesAnotherTextsSpans)
{
    const SorvikEdition talvera = SorvikEdition::talvera();
    const CommentarySource source(talvera);
    // The second argument replaces the hash with a constant, so the two inputs below collide and
    // must be told apart by comparing them in full.
    ReadingSpanCache cache(200, [](const ReadingTextInputs&) { return size_t(7); });
    const ReadingTextInputs quoting{commentary, passage, QStringLiteral("quenor"), false, {}, {}};
    const ReadingTextInputs plain{commentary, std::nullopt, QStringLiteral("quenor"), false, {}, {}};

    // With the passage there is one quotation span; without it Talvera gives none. A mix-up
    // between the entries would therefore show in the size of the result.
    const QList<ReadingSpan> quotingSpans = cache.spans(quoting, source);
    ASSERT_EQ(quotingSpans.size(), 1);
    EXPECT_TRUE(cache.spans(plain, source).isEmpty());
    EXPECT_EQ(cache.spans(quoting, source), quotingSpans);
    EXPECT_TRUE(cache.spans(plain, source).isEmpty());
    // Four calls but two builds: colliding entries are kept side by side and do not push each
    // other out.
    EXPECT_EQ(cache.builds(), 2);
}

TEST(ReadingSpanCache, KeepsOnlyTheMostRecentEntries)
{
    const SorvikEdition talvera = SorvikEdition::talvera();
    const CommentarySource source(talvera);
    ReadingSpanCache cache(2);
    // The inputs differ in their text alone and have nothing to colour. Their empty results still
    // have to be cached, or the counts below would be higher.
    const auto inputs = [](int n) { return ReadingTextInputs{QString::number(n), std::nullopt, std::nullopt, false, {}, {}}; };
    cache.spans(inputs(1), source);
    cache.spans(inputs(2), source);
    // Using 1 again makes it more recent than 2. If age since insertion decided, the next call
    // would drop 1 instead.
    cache.spans(inputs(1), source);
    cache.spans(inputs(3), source); // drops 2, the least recently used
    EXPECT_EQ(cache.builds(), 3);
    // Still present, so nothing is built; the same call for 2 below has to build again.
    cache.spans(inputs(1), source);
    EXPECT_EQ(cache.builds(), 3);
    cache.spans(inputs(2), source);
    EXPECT_EQ(cache.builds(), 4);
}
