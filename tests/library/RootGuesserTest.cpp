#include "library/RootGuesser.h"

#include <gtest/gtest.h>

namespace {

struct GuessCase {
    const char* name;
    QString word;
    QStringList known;
    QStringList expected;
    qsizetype limit = 3;
};

void PrintTo(const GuessCase& c, std::ostream* os) { *os << c.name; }

class RootGuesserTable : public ::testing::TestWithParam<GuessCase> {};

TEST_P(RootGuesserTable, GuessesOnlyKnownRootsCheapestFirst)
{
    const GuessCase& c = GetParam();
    const QSet<QString> known(c.known.cbegin(), c.known.cend());
    EXPECT_EQ(RootGuesser::candidates(c.word, known, c.limit), c.expected);
}

const QString kataba = QStringLiteral("كتب");

INSTANTIATE_TEST_SUITE_P(
    Words, RootGuesserTable,
    ::testing::Values(
        GuessCase{"ConjunctionParticleAndArticle", QStringLiteral("وبالكتاب"), {kataba}, {kataba}},
        GuessCase{"VowelledInputIsNormalisedFirst", QStringLiteral("الكِتَابُ"), {kataba}, {kataba}},
        GuessCase{"VerbPrefixAndPluralSuffix", QStringLiteral("يكتبون"), {kataba}, {kataba}},
        GuessCase{"TwoStackedSuffixes", QStringLiteral("كتبتموها"), {kataba}, {kataba}},
        GuessCase{"PatternLettersRemoved", QStringLiteral("مكتوب"), {kataba}, {kataba}},
        GuessCase{"WeakMiddleRestored", QStringLiteral("قال"), {QStringLiteral("قول")}, {QStringLiteral("قول")}},
        // Both weak restorations cost the same: the root's letters decide (waw before yeh).
        GuessCase{"TieOrderedByLetters", QStringLiteral("قال"), {QStringLiteral("قيل"), QStringLiteral("قول")},
                  {QStringLiteral("قول"), QStringLiteral("قيل")}},
        // The root itself (cost 0) beats a weak restoration (cost 1).
        GuessCase{"CheaperDerivationFirst", QStringLiteral("قال"), {QStringLiteral("قول"), QStringLiteral("قال")},
                  {QStringLiteral("قال"), QStringLiteral("قول")}},
        GuessCase{"HamzaOnWawCountsAsAlef", QStringLiteral("مسؤول"), {QStringLiteral("سال")}, {QStringLiteral("سال")}},
        GuessCase{"LoneHamzaCountsAsAlef", QStringLiteral("شيء"), {QStringLiteral("شيا")}, {QStringLiteral("شيا")}},
        GuessCase{"HamzaOnAlefIsFoldedByNormalising", QStringLiteral("سأل"), {QStringLiteral("سال")},
                  {QStringLiteral("سال")}},
        GuessCase{"DoubledRootFromTwoLetters", QStringLiteral("مد"), {QStringLiteral("مدد")}, {QStringLiteral("مدد")}},
        GuessCase{"WeakRootFromTwoLetters", QStringLiteral("قل"), {QStringLiteral("قول")}, {QStringLiteral("قول")}},
        GuessCase{"UnknownRootsAreNeverGuessed", QStringLiteral("يكتبون"), {QStringLiteral("قول")}, {}},
        GuessCase{"ParticleIsNeverGuessed", QStringLiteral("في"), {QStringLiteral("فيي"), QStringLiteral("وفي")}, {}},
        GuessCase{"ParticleAfterNormalising", QStringLiteral("إلى"), {QStringLiteral("الي"), QStringLiteral("ولي")}, {}},
        GuessCase{"OneLetterIsTooShort", QStringLiteral("ك"), {QStringLiteral("كك")}, {}},
        GuessCase{"FifteenLettersIsTooLong", QStringLiteral("وبالمستكتبونهما"), {kataba}, {}},
        GuessCase{"FourteenLettersIsNot", QStringLiteral("وبالمستكتبونها"), {kataba}, {kataba}},
        GuessCase{"SeveralWordsGiveNothing", QStringLiteral("كتب الكتاب"), {kataba}, {}},
        GuessCase{"CutToTheLimit", QStringLiteral("قال"), {QStringLiteral("قيل"), QStringLiteral("قول")},
                  {QStringLiteral("قول")}, 1}),
    [](const ::testing::TestParamInfo<GuessCase>& info) { return std::string(info.param.name); });

} // namespace
