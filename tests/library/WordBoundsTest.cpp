/*
 * Checks how a point or a raw range in Arabic and Latin text is narrowed to the words in it. The
 * table rows carry their position inside the text as marker characters; the test bodies find the
 * markers, strip them, and hand the bare text with the computed index or range to WordBounds. The
 * wording cut out of the returned range is then compared with the expected wording. The last test
 * passes positions outside the text, which have to come back clamped.
 */
#include "library/WordBounds.h"

#include <gtest/gtest.h>

namespace {

// Shared by both suites below: rows for wordAt hold one bar, rows for trimmed hold a pair of
// brackets.
struct WordCase {
    const char* name;
    // The text with "|" where the point is, or with ⟦ ⟧ around the range.
    QString marked;
    // Empty means that no word is found, so the returned range must have length 0.
    QString expected;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// WordCase. A failing case is then reported by its name.
void PrintTo(const WordCase& c, std::ostream* out) { *out << c.name; }

// Ranges count UTF-16 units, as QString::mid does, so a symbol outside the basic plane takes two
// positions.
QString wordingOf(const QString& text, const TextRange& range) { return text.mid(range.start, range.length); }

class WordAtTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordAtTest, TakesTheWordWithoutThePunctuationBesideIt)
{
    // The bar's index is also the point in the stripped text, because nothing before it is
    // removed: in "see (wo|rd), then" the bar is at 7, and after removal 7 lies between "wo" and
    // "rd".
    const qsizetype index = GetParam().marked.indexOf(u'|');
    ASSERT_GE(index, 0);
    const QString text = QString(GetParam().marked).remove(u'|');
    const TextRange word = WordBounds::wordAt(text, index);
    EXPECT_EQ(wordingOf(text, word), GetParam().expected);
    // Where no word is expected the start is left open. Otherwise indexOf finds the first
    // occurrence, so the expected word of a new row must not also occur earlier in its text.
    if (GetParam().expected.isEmpty())
        EXPECT_EQ(word.length, 0);
    else
        EXPECT_EQ(word.start, text.indexOf(GetParam().expected));
}

// The lambda turns the case name into the test name, so names within a suite must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordAtTest,
    ::testing::Values(
        WordCase{"arabicCommaAfter", QStringLiteral("فضل الصلا|ةُ، والزكاة"), QStringLiteral("الصلاةُ")},
        WordCase{"pronounAfterADamma", QStringLiteral("وريحُ|ه، أطيب"), QStringLiteral("وريحُه")},
        WordCase{"pointBetweenTheWordAndItsComma", QStringLiteral("الصلاةُ|، والزكاة"), QStringLiteral("الصلاةُ")},
        WordCase{"pointAfterTheComma", QStringLiteral("الصلاةُ،| والزكاة"), QStringLiteral("")},
        WordCase{"pointAtTheWordsStart", QStringLiteral("الصلاة، |والزكاة؛"), QStringLiteral("والزكاة")},
        WordCase{"arabicSemicolonAndQuestionMark", QStringLiteral("أين الزكا|ة؛ ومتى؟"), QStringLiteral("الزكاة")},
        WordCase{"arabicQuestionMark", QStringLiteral("أين الزكاة؛ ومت|ى؟"), QStringLiteral("ومتى")},
        WordCase{"insideGuillemets", QStringLiteral("قال: «الصلا|ة» ثم"), QStringLiteral("الصلاة")},
        WordCase{"insideBrackets", QStringLiteral("[ريح|ه]"), QStringLiteral("ريحه")},
        WordCase{"insideParentheses", QStringLiteral("(يعني|: الوضوء)"), QStringLiteral("يعني")},
        WordCase{"insideOrnateParentheses", QStringLiteral("﴿الحم|د﴾"), QStringLiteral("الحمد")},
        WordCase{"latinPunctuation", QStringLiteral("see (wo|rd), then"), QStringLiteral("word")},
        WordCase{"latinQuotesAndBang", QStringLiteral("\"ye|s!\""), QStringLiteral("yes")},
        WordCase{"singleQuotes", QStringLiteral("'wo|rd';"), QStringLiteral("word")},
        WordCase{"apostropheInsideAWordStays", QStringLiteral("l'ea|u."), QStringLiteral("l'eau")},
        WordCase{"marksAtTheWordsEnd", QStringLiteral("هو الحق|ُّ، فاعلم"), QStringLiteral("الحقُّ")},
        WordCase{"shaddaAndTanwinBeforeAPeriod", QStringLiteral("فرضٌ ع|امٌّ."), QStringLiteral("عامٌّ")},
        WordCase{"tatweelInside", QStringLiteral("كتـ|ـاب، الطهارة"), QStringLiteral("كتــاب")},
        WordCase{"digitsOfAWordStay", QStringLiteral("ص١|٢، ثم"), QStringLiteral("ص١٢")},
        WordCase{"allPunctuation", QStringLiteral("الصلاة ؟|! ثم"), QStringLiteral("")},
        WordCase{"blanksOnly", QStringLiteral("كل  |  مسلم"), QStringLiteral("")},
        WordCase{"emptyText", QStringLiteral("|"), QStringLiteral("")},
        WordCase{"pointAtTheTextsEnd", QStringLiteral("الصلاة|"), QStringLiteral("الصلاة")}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixture class of its own lets this suite have a separate table with the same row type.
class TrimmedTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(TrimmedTest, LeavesOutBlanksAndPunctuationAtEitherEnd)
{
    const qsizetype open = GetParam().marked.indexOf(u'⟦');
    const qsizetype close = GetParam().marked.indexOf(u'⟧');
    ASSERT_TRUE(open >= 0 && close > open);
    const QString text = QString(GetParam().marked).remove(u'⟦').remove(u'⟧');
    // Removing the opening bracket moves the closing one back by one. For "⟦كتاب۔:⟧" open is 0 and
    // close is 7, so the range is 0 to 6 in the stripped text, and trimming leaves the four
    // letters.
    const TextRange word = WordBounds::trimmed(text, TextRange::between(open, close - 1));
    EXPECT_EQ(wordingOf(text, word), GetParam().expected);
    // This holds for empty results too: an empty range must still lie within the range that was
    // given.
    EXPECT_GE(word.start, open);
    EXPECT_LE(word.end(), close - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimmedTest,
    ::testing::Values(
        WordCase{"guillemetsAndComma", QStringLiteral("قال: ⟦«الصلاةُ،»⟧ ثم"), QStringLiteral("الصلاةُ")},
        WordCase{"blanksAndParentheses", QStringLiteral("⟦ (ريحُه) \n⟧"), QStringLiteral("ريحُه")},
        WordCase{"punctuationInsideStays", QStringLiteral("⟦الصلاة، والزكاة.⟧"), QStringLiteral("الصلاة، والزكاة")},
        WordCase{"arabicFullStopAndColon", QStringLiteral("⟦كتاب۔:⟧"), QStringLiteral("كتاب")},
        WordCase{"aMarkRidingOnPunctuationGoesWithIt", QStringLiteral("⟦،ًكتاب؛ّ⟧"), QStringLiteral("كتاب")},
        WordCase{"aFormatCharacterAfterTheCommaGoesWithIt", QStringLiteral("⟦كتابٌ،\u200F⟧"), QStringLiteral("كتابٌ")},
        WordCase{"aMarkAtTheRangesStartStays", QStringLiteral("ك⟦َتابَ⟧"), QStringLiteral("َتابَ")},
        WordCase{"symbolsOutsideTheBasicPlane", QStringLiteral("⟦\U0001F600كتاب\U0001F600⟧"), QStringLiteral("كتاب")},
        WordCase{"allPunctuation", QStringLiteral("كتاب ⟦؟!«»⟧ باب"), QStringLiteral("")},
        WordCase{"empty", QStringLiteral("كتاب⟦⟧"), QStringLiteral("")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordBounds, RangesPastTheTextAreClamped)
{
    const QString text = QStringLiteral("«كتاب»");
    // The text has six units with guillemets at 0 and 5. The range from -3 to 17 is cut to 0 to 6,
    // and trimming then gives start 1, length 4.
    EXPECT_EQ(WordBounds::trimmed(text, {-3, 20}), TextRange({1, 4}));
    EXPECT_EQ(WordBounds::trimmed(text, {9, 4}), TextRange({6, 0}));
    // 99 is clamped to 6, just after the closing guillemet, where no word touches the point. In
    // the next line -5 is clamped to 0, which touches the word's start.
    EXPECT_EQ(WordBounds::wordAt(text, 99), TextRange({6, 0}));
    EXPECT_EQ(WordBounds::wordAt(QStringLiteral("كتاب»"), -5), TextRange({0, 4}));
}

} // namespace
