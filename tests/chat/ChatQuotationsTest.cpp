/*
 * Checks how ChatQuotations::of cuts a text into quotations, with one parameterized test run over
 * a table of cases. Each case pairs a text with the exact list of pieces expected, so order,
 * trimming and the punctuation kept at a cut are all compared. Most texts are runs of one letter
 * around a single break, which makes the character count at the break easy to read off.
 */
#include "chat/ChatQuotations.h"

#include <gtest/gtest.h>

namespace {

QString repeated(const QString& piece, qsizetype times) { return piece.repeated(times); }

struct QuotationCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    QString text;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failure would show the
// parameter as raw bytes.
void PrintTo(const QuotationCase& c, std::ostream* out) { *out << c.name; }

class Quotations : public ::testing::TestWithParam<QuotationCase> {};

TEST_P(Quotations, CutsTheTextWhereAReaderWouldQuote)
{
    EXPECT_EQ(ChatQuotations::of(GetParam().text), GetParam().expected);
}

const QString alef = QStringLiteral("ا");
const QString beh = QStringLiteral("ب");
const QString comma = QStringLiteral("،");
// A letter with a vowel sign: one character, two UTF-16 units.
const QString voweledBa = QStringLiteral("بَ");

// The cases pin these rules. A separator ends a quotation from the 180th character on and stays
// with it: 179 letters and a comma make one piece, 178 and a comma do not. Other whitespace ends
// one only from the 320th, and is dropped. Fewer than three characters make no quotation: alone
// they give an empty list, after a cut they join the piece before. A carriage return with its line
// feed counts as whitespace and not as a line feed, so it does not cut after 200 letters but does
// after 330.
INSTANTIATE_TEST_SUITE_P(
    Cases, Quotations,
    ::testing::Values(
        QuotationCase{"empty", QString(), {}},
        QuotationCase{"twoCharacters", QStringLiteral("اب"), {}},
        QuotationCase{"onlyWhitespace", QStringLiteral(" \n\t "), {}},
        QuotationCase{"shortWithSeparatorsIsOneTrimmedQuotation",
                      QStringLiteral("  ") + repeated(alef, 80) + QStringLiteral("، ") + repeated(beh, 80) + QStringLiteral(". ")
                          + repeated(alef, 14) + QStringLiteral("\n"),
                      {repeated(alef, 80) + QStringLiteral("، ") + repeated(beh, 80) + QStringLiteral(". ") + repeated(alef, 14)}},
        QuotationCase{"separatorAs180thCharacterEndsTheQuotation",
                      repeated(alef, 179) + comma + repeated(beh, 10),
                      {repeated(alef, 179) + comma, repeated(beh, 10)}},
        QuotationCase{"separatorAs179thCharacterDoesNot",
                      repeated(alef, 178) + comma + repeated(beh, 10),
                      {repeated(alef, 178) + comma + repeated(beh, 10)}},
        QuotationCase{"voweledLettersCountAsOneCharacterEach",
                      repeated(voweledBa, 179) + comma + repeated(beh, 10),
                      {repeated(voweledBa, 179) + comma, repeated(beh, 10)}},
        QuotationCase{"noBreakRunsToTheEnd", repeated(alef, 400), {repeated(alef, 400)}},
        QuotationCase{"whitespaceFrom320thCharacterEnds",
                      repeated(alef, 329) + QStringLiteral(" ") + repeated(beh, 70),
                      {repeated(alef, 329), repeated(beh, 70)}},
        QuotationCase{"lineFeedAfter180IsASeparator",
                      repeated(alef, 200) + QStringLiteral("\n") + repeated(beh, 5),
                      {repeated(alef, 200), repeated(beh, 5)}},
        QuotationCase{"carriageReturnLineFeedIsOnlyWhitespace",
                      repeated(alef, 200) + QStringLiteral("\r\n") + repeated(beh, 100),
                      {repeated(alef, 200) + QStringLiteral("\r\n") + repeated(beh, 100)}},
        QuotationCase{"carriageReturnLineFeedEndsAsWhitespaceFrom320",
                      repeated(alef, 330) + QStringLiteral("\r\n") + repeated(beh, 5),
                      {repeated(alef, 330), repeated(beh, 5)}},
        QuotationCase{"shortRemainderJoinsThePreviousQuotation",
                      repeated(alef, 179) + QStringLiteral("؟  بب "),
                      {repeated(alef, 179) + QStringLiteral("؟  بب")}},
        QuotationCase{"threeCharacterRemainderStandsAlone",
                      repeated(alef, 179) + QStringLiteral("! ببب"),
                      {repeated(alef, 179) + QStringLiteral("!"), QStringLiteral("ببب")}},
        QuotationCase{"everySeparatorEndsFrom180",
                      repeated(alef, 179) + QStringLiteral("؛") + repeated(beh, 179) + QStringLiteral("?")
                          + repeated(alef, 179) + QStringLiteral(".") + repeated(beh, 3),
                      {repeated(alef, 179) + QStringLiteral("؛"), repeated(beh, 179) + QStringLiteral("?"),
                       repeated(alef, 179) + QStringLiteral("."), repeated(beh, 3)}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
