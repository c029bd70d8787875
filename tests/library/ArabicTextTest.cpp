/*
 * Checks how raw text becomes plain search words and how those words become one quoted phrase for
 * full-text search. A table of named inputs pins the normalisation rules, from vowel signs and
 * letter forms to digits, blanks and invisible characters. The phrase tests build on these rules,
 * first with fixed inputs and then with 2000 random ones, where the shape of the result is checked
 * and not its exact text.
 */
#include "library/ArabicText.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

struct NormalizeCase {
    // Becomes the suffix of the test name, so it must be unique and hold just ASCII letters,
    // digits or underscores.
    const char* name;
    QString input;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const NormalizeCase& c, std::ostream* out) { *out << c.name; }

class NormalizeTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTest, GivesPlainWords)
{
    EXPECT_EQ(ArabicText::normalize(GetParam().input), GetParam().expected);
}

// Alef with hamza, madda or wasla becomes bare alef and alef maksura becomes yeh, while hamza on
// waw or yeh and the final teh marbuta stay. Digits glued to an Arabic word are dropped, but they
// stay after a blank or behind Latin letters. Joiners and direction marks vanish without splitting
// a word, whereas U+200B counts as a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeTest,
    ::testing::Values(
        NormalizeCase{"empty", QString(), QString()},
        NormalizeCase{"punctuationOnly", QStringLiteral(" ،. : «» () \n\t"), QString()},
        NormalizeCase{"fullyVowelled", QStringLiteral("الطَّهَارَةُ"), QStringLiteral("الطهارة")},
        NormalizeCase{"alefMaksuraAndHamzaBelow", QStringLiteral("إِلَى"), QStringLiteral("الي")},
        NormalizeCase{"alefForms", QStringLiteral("أحمد آمن ٱلحمد إسلام"), QStringLiteral("احمد امن الحمد اسلام")},
        NormalizeCase{"hamzaCarriersKept", QStringLiteral("مؤمن قائم الصلاة"), QStringLiteral("مؤمن قائم الصلاة")},
        NormalizeCase{"tatweelInsideWord", QStringLiteral("كتـــاب"), QStringLiteral("كتاب")},
        NormalizeCase{"footnoteArabicIndic", QStringLiteral("كتاب١٢ الطهارة"), QStringLiteral("كتاب الطهارة")},
        NormalizeCase{"footnoteAscii", QStringLiteral("كتاب12"), QStringLiteral("كتاب")},
        NormalizeCase{"footnoteExtendedDigits", QStringLiteral("كتاب۱۲"), QStringLiteral("كتاب")},
        NormalizeCase{"digitsAfterBlankStay", QStringLiteral("كتاب ١٢"), QStringLiteral("كتاب ١٢")},
        NormalizeCase{"digitsGluedToLatinStay", QStringLiteral("abc12"), QStringLiteral("abc12")},
        NormalizeCase{"latinCaseKept", QStringLiteral("OpenAI API"), QStringLiteral("OpenAI API")},
        NormalizeCase{"punctuationSeparates", QStringLiteral("قال:قوله"), QStringLiteral("قال قوله")},
        NormalizeCase{"unicodeSpaces", QStringLiteral("قال\u00A0\u2003قوله\u200Bهنا"), QStringLiteral("قال قوله هنا")},
        NormalizeCase{"formatCharactersInsideWord",
                      QStringLiteral("\uFEFFك\u200Cت\u200Dا\u200Eب \u061Cا\u00ADل\u202Bب\u202Cا\u2067ب\u2069 \u200Fقال"),
                      QStringLiteral("كتاب الباب قال")},
        // Once the mark between them is gone, the jamo compose, as they would when normalised again.
        NormalizeCase{"hangulJamoAroundADroppedMark", QStringLiteral("\u1100\u0301\u1161 \u1100\u200C\u1161"),
                      QStringLiteral("\uAC00 \uAC00")},
        NormalizeCase{"presentationForms", QStringLiteral("\uFEFB \uFDF2"), QStringLiteral("لا الله")},
        NormalizeCase{"combiningHamzaComposed", QStringLiteral("\u0627\u0654حمد"), QStringLiteral("احمد")},
        NormalizeCase{"doubledBlanksCollapse", QStringLiteral("  قال   قوله  "), QStringLiteral("قال قوله")},
        NormalizeCase{"marksBetweenSeparators", QStringLiteral("كتاب١ ، َ باب٢."), QStringLiteral("كتاب باب")},
        NormalizeCase{"supplementaryLetterKept", QStringLiteral("a\U00010330b"), QStringLiteral("a\U00010330b")},
        NormalizeCase{"supplementarySymbolSeparates", QStringLiteral("قال\U0001F600قوله"), QStringLiteral("قال قوله")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhraseQuery, WrapsNormalisedWordsInOneQuotedPhrase)
{
    EXPECT_EQ(ArabicText::phraseQuery(QStringLiteral("  قال   قوله ")), QStringLiteral("\"قال قوله\""));
    // Input without a word gives no phrase at all, not an empty pair of quotes, so callers must
    // test the optional.
    EXPECT_FALSE(ArabicText::phraseQuery(QStringLiteral(" ؟! ")).has_value());
    EXPECT_FALSE(ArabicText::phraseQuery(QString()).has_value());
}

// Whatever the input, the phrase must stay one quoted phrase: no quote, operator
// character or bracket of its own can reach the full-text engine.
TEST(PhraseQuery, StaysOneQuotedPhraseForAnyInput)
{
    // Characters are drawn one by one, so this mixes quotes, operators and brackets with Arabic
    // and Latin letters, digits, vowel signs, tatweel and blanks.
    const QString alphabet = QStringLiteral("\"'*^:()-+{}[]ابتثجحخدذرسشصضطظعغفقكلمنهوي ٠١23aZ\u064E\u0651\u0640\t\n*NEAR AND OR NOT;");
    // The fixed seed gives the same inputs on every run, so a failure can be repeated.
    QRandomGenerator random(20261216);
    for (int round = 0; round < 2000; ++round) {
        QString input;
        // Lengths run from 0 to 39, so empty input is possible too.
        const int length = random.bounded(40);
        for (int i = 0; i < length; ++i)
            input.append(alphabet.at(random.bounded(alphabet.size())));
        const auto phrase = ArabicText::phraseQuery(input);
        if (!phrase)
            continue;
        // Two quotes and at least one character between them.
        ASSERT_GE(phrase->size(), 3) << input.toStdString();
        ASSERT_TRUE(phrase->startsWith(QLatin1Char('"')) && phrase->endsWith(QLatin1Char('"')));
        const QString inner = phrase->mid(1, phrase->size() - 2);
        // Looking at single UTF-16 units is enough here, as the alphabet has no surrogate pairs.
        for (QChar c : inner)
            ASSERT_TRUE(c.isLetterOrNumber() || c == QLatin1Char(' ')) << input.toStdString();
        // The words must be joined by single blanks, with none at either end.
        ASSERT_FALSE(inner.startsWith(QLatin1Char(' ')) || inner.endsWith(QLatin1Char(' ')) || inner.contains(QStringLiteral("  ")));
    }
}

} // namespace
