/*
 * Checks that MatnHighlighter finds the stretches of a commentary that quote a passage. A table of
 * cases drives ranges(), while two further tests cover glossLemmas(), which cuts lemmas out of a
 * gloss, and firstOccurrences(), which places lemmas in a text. Ranges are compared as the text
 * they cut out, so a failure shows wording instead of offsets, and a second check makes sure that
 * no range splits a character.
 */
#include "library/MatnHighlighter.h"

#include <gtest/gtest.h>

#include <QTextBoundaryFinder>

namespace {

// The passage most cases quote from. Cases that need a particular particle or spelling bring their
// own.
const QString matn = QStringLiteral("يجب الوضوء على المصلي قبل الصلاة المكتوبة");

QStringList quoted(const QString& text, const QList<TextRange>& ranges)
{
    QStringList pieces;
    for (const TextRange& range : ranges)
        pieces.append(text.mid(range.start, range.length));
    return pieces;
}

// Every range must start and end between whole characters, or the reading text
// would colour half a letter and its vowel sign apart.
void expectWholeCharacters(const QString& text, const QList<TextRange>& ranges)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (const TextRange& range : ranges) {
        // The bounds come first because the finder is then moved to these offsets. A failed ASSERT
        // leaves this helper, not the calling test.
        ASSERT_GE(range.start, 0);
        ASSERT_LE(range.end(), text.size());
        finder.setPosition(range.start);
        EXPECT_TRUE(finder.isAtBoundary()) << "start " << range.start;
        finder.setPosition(range.end());
        EXPECT_TRUE(finder.isAtBoundary()) << "end " << range.end();
    }
}

// One row of the table. An empty sourceID stands for a text of no named source, and an empty
// expected list means that nothing may be coloured.
struct QuotationCase {
    const char* name;
    QString text;
    QString matn;
    QString sourceID;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QuotationCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const QuotationCase& c, std::ostream* out) { *out << c.name; }

class QuotationRanges : public ::testing::TestWithParam<QuotationCase> {};

TEST_P(QuotationRanges, ColourTheQuotedWording)
{
    const QuotationCase& c = GetParam();
    const QList<TextRange> ranges = MatnHighlighter::ranges(c.text, c.matn, c.sourceID);
    EXPECT_EQ(quoted(c.text, ranges), c.expected);
    expectWholeCharacters(c.text, ranges);
    // The strict comparison also proves that the ranges are sorted. A range ending at 5 followed
    // by one starting at 5 fails, since touching ranges should have come back as one.
    for (qsizetype i = 1; i < ranges.size(); ++i)
        EXPECT_GT(ranges[i].start, ranges[i - 1].end()) << "ranges overlap or touch";
}

// Unbracketed wording needs two shared content words in a row: "المسجد جماعة" counts, "في المسجد"
// does not, as one of its words is a particle. Inside brackets a single content word is enough.
// Square brackets, braces and the (ص) and (ش) markers count only for particular sources, so those
// cases come in pairs with the source changed or left out. When a run meets a quotation the two
// merge, and the result keeps the opening bracket between them but not the closing one. The names
// become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotationRanges,
    ::testing::Values(
        QuotationCase{"verbatimRunAtTheVeryStart", QStringLiteral("الوضوء على المصلي واجب"), matn, {},
                      {QStringLiteral("الوضوء على المصلي")}},
        QuotationCase{"vowelledRunAtTheVeryEnd", QStringLiteral("قال الشارح: قَبْلَ الصَّلاةِ المكتوبةِ"), matn, {},
                      {QStringLiteral("قَبْلَ الصَّلاةِ المكتوبةِ")}},
        QuotationCase{"oneSharedWordIsNoQuotation", QStringLiteral("الصلاة عماد الدين"), matn, {}, {}},
        QuotationCase{"particleAndNounIsNoQuotation", QStringLiteral("وذلك في المسجد لا غير"),
                      QStringLiteral("ويصلي في المسجد جماعة"), {}, {}},
        QuotationCase{"twoContentWords", QStringLiteral("أي المسجد جماعة مع الناس"),
                      QStringLiteral("ويصلي في المسجد جماعة"), {}, {QStringLiteral("المسجد جماعة")}},
        QuotationCase{"bracketedSingleWordAtTheStart", QStringLiteral("(الوضوء) فرض"), matn, {},
                      {QStringLiteral("الوضوء")}},
        QuotationCase{"gluedConjunctionAndPreposition", QStringLiteral("«وبالصلاة» تتم"), matn, {},
                      {QStringLiteral("وبالصلاة")}},
        QuotationCase{"bracketOfParticlesOnly", QStringLiteral("(على) ذلك"), matn, {}, {}},
        QuotationCase{"leadWordAndColonCut", QStringLiteral("(قوله: المكتوبة) أي الفريضة"), matn, {},
                      {QStringLiteral("المكتوبة")}},
        QuotationCase{"curlyQuotesAtTheVeryEnd", QStringLiteral("وقوله “المكتوبة”"), matn, {},
                      {QStringLiteral("المكتوبة")}},
        QuotationCase{"squareBracketsForTovrin", QStringLiteral("[قوله المكتوبة] أي الفرض"), matn,
                      QStringLiteral("tovrin"), {QStringLiteral("المكتوبة")}},
        QuotationCase{"squareBracketsNotForOthers", QStringLiteral("[قوله المكتوبة] أي الفرض"), matn,
                      QStringLiteral("quenor"), {}},
        QuotationCase{"bracesForSodvell", QStringLiteral("{المكتوبة} أي الفرض"), matn, QStringLiteral("sodvell"),
                      {QStringLiteral("المكتوبة")}},
        QuotationCase{"bracesNotWithoutSource", QStringLiteral("{المكتوبة} أي الفرض"), matn, {}, {}},
        QuotationCase{"markersForPirrun", QStringLiteral("(ص) المكتوبة\n(ش) وهي الفرض"), matn,
                      QStringLiteral("pirrun"), {QStringLiteral("المكتوبة")}},
        QuotationCase{"markersNotWithoutSource", QStringLiteral("(ص) المكتوبة\n(ش) وهي الفرض"), matn, {}, {}},
        QuotationCase{"alefAndYehForms", QStringLiteral("اقام الى الصلاة"), QStringLiteral("أقام إلى الصلاة"), {},
                      {QStringLiteral("اقام الى الصلاة")}},
        QuotationCase{"tatweelAndFootnoteDigit", QStringLiteral("الصـــلاة المكتوبة١ هنا"), matn, {},
                      {QStringLiteral("الصـــلاة المكتوبة")}},
        QuotationCase{"runAndQuotationMerge", QStringLiteral("يجب الوضوء (على المصلي) أولا"), matn, {},
                      {QStringLiteral("يجب الوضوء (على المصلي")}},
        QuotationCase{"presentationFormsAndCombiningHamza",
                      QStringLiteral("\uFEDF\uFEEE\uFE83\uFEE0\uFEE2 \u0627\u0654\u0642\u0627\u0645"),
                      QStringLiteral("لوألم أقام"), {},
                      {QStringLiteral("\uFEDF\uFEEE\uFE83\uFEE0\uFEE2 \u0627\u0654\u0642\u0627\u0645")}},
        QuotationCase{"emptyPassage", QStringLiteral("(الوضوء)"), QString(), {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlossLemmas, TakeWhatFollowsTheLeadWordInsideBrackets)
{
    // Both bracket shapes are read without naming a source. The lead can be one word or two: "قول
    // المصنف" is cut off whole, which leaves "قبل الصلاة".
    const QString gloss = QStringLiteral("[قول المصنف قبل الصلاة] ثم (قوله: الوضوء على المصلي) وأما (قوله: ) و(قولهُ المكتوبة)");
    const QList<TextRange> lemmas = MatnHighlighter::glossLemmas(gloss);
    // The empty lemma is dropped; the vowel sign on the lead word stays with its letter.
    EXPECT_EQ(quoted(gloss, lemmas), (QStringList{QStringLiteral("قبل الصلاة"), QStringLiteral("الوضوء على المصلي"),
                                                  QStringLiteral(" المكتوبة")}));
    expectWholeCharacters(gloss, lemmas);
}

TEST(FirstOccurrences, MarkOnlyTheFirstPlaceOfEachLemma)
{
    // Both wordings occur twice, the second time with a conjunction joined to "الوضوء", so a
    // search that marked each occurrence would return extra ranges.
    const QString text = QStringLiteral("الصلاة ثم الوضوءُ على المصلي وبعده الصلاة والوضوء على المصلي");
    // The endings "الخ" and "اه" are not part of the quoted wording and must not prevent a match.
    // The third lemma is absent from the text, and the lone particle adds no range of its own.
    const QStringList lemmas{QStringLiteral("الوضوء على المصلي الخ"), QStringLiteral("الصلاة اه"),
                             QStringLiteral("غير موجود هنا"), QStringLiteral("على")};
    const QList<TextRange> ranges = MatnHighlighter::firstOccurrences(lemmas, text);
    // The ranges follow the text, not the list of lemmas: "الصلاة" is the second lemma but comes
    // first here.
    EXPECT_EQ(quoted(text, ranges), (QStringList{QStringLiteral("الصلاة"), QStringLiteral("الوضوءُ على المصلي")}));
    EXPECT_EQ(ranges.first().start, 0);
    expectWholeCharacters(text, ranges);
    // A text with no words in it gives no ranges, whatever the lemmas are.
    EXPECT_TRUE(MatnHighlighter::firstOccurrences(lemmas, QStringLiteral(" ، ")).isEmpty());
}

} // namespace
