/*
 * Checks how a chat answer is tied to its evidence. A draft names an evidence id and a quotation
 * index; resolved() replaces the index with the wording found in the evidence map and yields a
 * ChatAnswer, while validated() checks an answer that already carries its quotes. Both report a
 * fault by throwing StudyChatError, and the two diagnostic() helpers turn the outcome into a
 * string the tests compare exactly. Most tests share one small evidence map. The rest cover the
 * JSON forms of drafts and answers and the texts of the errors.
 */
#include "chat/ChatRecords.h"
#include "chat/StudyChatError.h"

#include <gtest/gtest.h>

namespace {

// Two quotations: the first 179 letters with a comma, then "قال الشيخ ثم سكت".
ChatEvidence item(const QString& id, const QString& text)
{
    // Only the id and the text are filled in; the other fields keep their defaults, as these tests
    // look at nothing else.
    ChatEvidence e;
    e.id = id;
    e.text = text;
    return e;
}

// 179 letters and an Arabic comma, 180 characters together. The tests expect the split right after
// the comma, which makes this quotation 0.
const QString firstSpan = QStringLiteral("ا").repeated(179) + QStringLiteral("،");
// Vowel signs, a line break and runs of spaces are there on purpose: resolving must return them
// unchanged, while validating must accept a quote that differs only in its whitespace.
const QString secondSpan = QStringLiteral("قالَ الشيخُ\n  ثم   سكت");
// In matn-9 the two spaces between the spans belong to neither quotation, so index 0 is firstSpan
// and index 1 is secondSpan. The short matn-10 has a single quotation, so index 1 is already out
// of range there.
const ChatEvidenceMap evidence{
    {QStringLiteral("matn-9"), item(QStringLiteral("matn-9"), firstSpan + QStringLiteral("  ") + secondSpan)},
    {QStringLiteral("matn-10"), item(QStringLiteral("matn-10"), QStringLiteral("ويستحب السواك"))},
};

using Draft = ChatAnswerDraft;

Draft::Block block(const QString& text, QList<Draft::Citation> citations) { return {text, citations}; }

// The aggregate takes the flag first; the helper puts it last so that most cases can leave it out.
Draft draft(QList<Draft::Block> blocks, bool insufficient = false) { return {insufficient, blocks}; }

// The diagnostic of a draft that must fail.
std::string diagnostic(const Draft& d)
{
    // The two expectations in the handler run for every failing draft, so each case also checks
    // that the reader gets the same general sentence whatever the precise fault. Only the details
    // differ, and those are returned.
    try {
        d.resolved(evidence);
    } catch (const StudyChatError& error) {
        EXPECT_EQ(error.kind(), StudyChatError::Kind::invalidCitations);
        EXPECT_EQ(error.description().toStdString(),
                  "The answer could not be verified against its source excerpts. Try asking a narrower question.");
        return error.citationDetails().value_or(QString()).toStdString();
    }
    // Reached only when nothing was thrown. A case that expects a fault then fails by comparing
    // its text with this word.
    return "resolved";
}

// The counterpart for answers that already hold quotes. It returns the details alone and does not
// check the error's kind or its description.
std::string diagnostic(const ChatAnswer& answer)
{
    try {
        answer.validated(evidence);
    } catch (const StudyChatError& error) {
        return error.citationDetails().value_or(QString()).toStdString();
    }
    return "valid";
}

// Index 1 of matn-9, which is secondSpan: a valid citation to fill up cases whose fault lies
// elsewhere.
const Draft::Citation good{QStringLiteral("matn-9"), 1};

TEST(ChatAnswerDraft, ResolvesIndexesToTheLibrarysWordingAndCollectsCitedEvidenceOnce)
{
    // Three citations of two sources: matn-9 at index 1, matn-10 at index 0, then matn-9 again at
    // index 0.
    const ChatAnswer answer = draft({block(QStringLiteral("الأول"), {good, {QStringLiteral("matn-10"), 0}}),
                                     block(QStringLiteral("الثاني"), {{QStringLiteral("matn-9"), 0}})},
                                    true)
                                  .resolved(evidence);
    // The declared lack of evidence is kept even though the answer has paragraphs.
    EXPECT_TRUE(answer.insufficientEvidence);
    ASSERT_EQ(answer.blocks.size(), 2);
    EXPECT_EQ(answer.blocks[0].citations[0], (ChatCitation{QStringLiteral("matn-9"), secondSpan}));
    EXPECT_EQ(answer.blocks[1].citations[0].quote, firstSpan);
    // matn-9 is cited twice but listed once. It comes first because it was cited first; sorted as
    // text, matn-10 would precede it.
    ASSERT_EQ(answer.evidence.size(), 2);
    EXPECT_EQ(answer.evidence[0].id, QStringLiteral("matn-9"));
    EXPECT_EQ(answer.evidence[1].id, QStringLiteral("matn-10"));
}

TEST(ChatAnswerDraft, ADeclaredLackOfEvidenceWithoutBlocksIsAnAnswer)
{
    // The flag is what makes this acceptable: without it, a draft with no paragraphs fails, as the
    // case noBlocks below shows.
    const ChatAnswer answer = draft({}, true).resolved({});
    EXPECT_TRUE(answer.blocks.isEmpty());
    EXPECT_TRUE(answer.evidence.isEmpty());
}

struct DiagnosticCase {
    const char* name;
    Draft draft;
    std::string expected;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const DiagnosticCase& c, std::ostream* out) { *out << c.name; }

class Diagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostics, NameTheFirstFaultExactly) { EXPECT_EQ(diagnostic(GetParam().draft), GetParam().expected); }

// 120 characters, longer than the 100 that the message quotes.
const QString longID = QStringLiteral("م").repeated(120);

// Paragraphs and citations are numbered from 1 in the messages, quotation indexes from 0. The case
// indexBeforeCount fixes the order of the checks: its 13 paragraphs are too many, but each also
// has a bad index, and the index is what gets reported. In blankParagraph three citations are
// within the limit, so the whitespace-only text is the fault even though the message mentions
// both. The lambda makes the case names part of the test names, so they must be unique and consist
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Diagnostics,
    ::testing::Values(
        DiagnosticCase{"unknownId", draft({block(QStringLiteral("نص"), {good}), block(QStringLiteral("نص"), {good, {QStringLiteral("matn"), 0}})}),
                       "Paragraph 2, citation 2: unknown evidence id 'matn'."},
        DiagnosticCase{"unknownIdQuotedTo100Characters", draft({block(QStringLiteral("نص"), {{longID, 0}})}),
                       ("Paragraph 1, citation 1: unknown evidence id '" + longID.left(100) + "'.").toStdString()},
        DiagnosticCase{"indexPastTheEnd", draft({block(QStringLiteral("نص"), {{QStringLiteral("matn-9"), 2}})}),
                       "Paragraph 1, citation 1: quotation index 2 is not available in matn-9."},
        DiagnosticCase{"negativeIndex", draft({block(QStringLiteral("نص"), {{QStringLiteral("matn-9"), -1}})}),
                       "Paragraph 1, citation 1: quotation index -1 is not available in matn-9."},
        DiagnosticCase{"indexBeforeCount", draft(QList<Draft::Block>(13, block(QStringLiteral("نص"), {{QStringLiteral("matn-10"), 1}}))),
                       "Paragraph 1, citation 1: quotation index 1 is not available in matn-10."},
        DiagnosticCase{"noBlocks", draft({}), "Answer has 0 paragraphs; expected 1\u201312."},
        DiagnosticCase{"thirteenBlocks", draft(QList<Draft::Block>(13, block(QStringLiteral("نص"), {good}))),
                       "Answer has 13 paragraphs; expected 1\u201312."},
        DiagnosticCase{"blankParagraph", draft({block(QStringLiteral("نص"), {good}), block(QStringLiteral(" \n "), {good, good, good})}),
                       "Paragraph 2 is empty or has 3 citations; expected 1\u20138."},
        DiagnosticCase{"noCitations", draft({block(QStringLiteral("نص"), {})}),
                       "Paragraph 1 is empty or has 0 citations; expected 1\u20138."},
        DiagnosticCase{"nineCitations", draft({block(QStringLiteral("نص"), QList<Draft::Citation>(9, good))}),
                       "Paragraph 1 is empty or has 9 citations; expected 1\u20138."}),
    [](const auto& info) { return std::string(info.param.name); });

// One paragraph with one citation. The answer's own evidence list stays empty because validated()
// is given the map to look in.
ChatAnswer quotingAnswer(const QString& id, const QString& quote) { return {false, {{QStringLiteral("نص"), {{id, quote}}}}, {}}; }

TEST(ChatAnswer, AQuoteMustBeTheEvidenceWordingUpToWhitespace)
{
    // A space in front, a tab for the three spaces and a line break at the end: only whitespace
    // differs from the source, so the quote holds.
    EXPECT_EQ(diagnostic(quotingAnswer(QStringLiteral("matn-9"), QStringLiteral(" قالَ الشيخُ ثم\tسكت\n"))), "valid");
    // The words are in the text, but with vowel signs. The quote is refused all the same; the
    // closing true only says that it would match once the signs are ignored, whereas the next
    // quote has a word the text lacks and gives false.
    EXPECT_EQ(diagnostic(quotingAnswer(QStringLiteral("matn-9"), QStringLiteral("قال الشيخ"))),
              "Paragraph 1, citation 1: quotation does not match matn-9. Match after Arabic search normalization: true.");
    EXPECT_EQ(diagnostic(quotingAnswer(QStringLiteral("matn-9"), QStringLiteral("قال المصنف"))),
              "Paragraph 1, citation 1: quotation does not match matn-9. Match after Arabic search normalization: false.");
    // Found, but shorter than a quotation can be.
    EXPECT_EQ(diagnostic(quotingAnswer(QStringLiteral("matn-10"), QStringLiteral("وي"))),
              "Paragraph 1, citation 1: quotation does not match matn-10. Match after Arabic search normalization: true.");
    // A letter without the vowel sign it carries in the text is not that letter.
    EXPECT_EQ(diagnostic(quotingAnswer(QStringLiteral("matn-9"), QStringLiteral("قال"))),
              "Paragraph 1, citation 1: quotation does not match matn-9. Match after Arabic search normalization: true.");
    // The same word is a mismatch in matn-9; here the id is already unknown, so that is the fault
    // named.
    EXPECT_EQ(diagnostic(quotingAnswer(QStringLiteral("matn-11"), QStringLiteral("قال"))),
              "Paragraph 1, citation 1: unknown evidence id 'matn-11'.");
}

TEST(ChatAnswer, JsonFormHasNoEvidence)
{
    ChatAnswer a = draft({block(QStringLiteral("نص"), {good})}).resolved(evidence);
    ASSERT_FALSE(a.evidence.isEmpty());
    const QJsonObject json = a.toJson();
    // QJsonObject returns its keys sorted, so the list can be compared as a whole, and it proves
    // that no evidence key was written.
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("blocks"), QStringLiteral("insufficientEvidence")}));
    // The JSON form drops the evidence, so the original has to lose it too before the two can be
    // equal.
    a.evidence.clear();
    EXPECT_EQ(ChatAnswer::fromJson(json), a);
}

struct DraftJsonCase {
    const char* name;
    const char* json;
    bool readable;
};

TEST(ChatAnswerDraft, ReadsOnlyDraftsWithEveryKeyOfItsType)
{
    // Unknown keys are ignored, but each expected key must be there with its exact type: 0 is no
    // boolean and "1" is no number. An index may be written as 3.0, since that is a whole number;
    // 1.5 is refused. Empty input and a top-level array give no draft either.
    const DraftJsonCase cases[] = {
        {"complete", R"({"insufficientEvidence":false,"blocks":[{"text":"t","citations":[{"evidenceID":"a","quoteIndex":3.0}]}],"extra":1})", true},
        {"missingFlag", R"({"blocks":[]})", false},
        {"flagAsNumber", R"({"insufficientEvidence":0,"blocks":[]})", false},
        {"fractionalIndex", R"({"insufficientEvidence":false,"blocks":[{"text":"t","citations":[{"evidenceID":"a","quoteIndex":1.5}]}]})", false},
        {"indexAsText", R"({"insufficientEvidence":false,"blocks":[{"text":"t","citations":[{"evidenceID":"a","quoteIndex":"1"}]}]})", false},
        {"missingText", R"({"insufficientEvidence":false,"blocks":[{"citations":[]}]})", false},
        {"blockNotObject", R"({"insufficientEvidence":false,"blocks":[1]})", false},
        {"empty", "", false},
        {"array", "[]", false},
    };
    for (const DraftJsonCase& c : cases)
        EXPECT_EQ(ChatAnswerDraft::fromJson(QByteArray(c.json)).has_value(), c.readable) << c.name;
    EXPECT_EQ(ChatAnswerDraft::fromJson(QByteArray(cases[0].json))->blocks.first().citations.first().quoteIndex, 3);
}

// The index the model wrote is the one read and the one its retry names,
// however large: never a neighbour a double rounds it to.
TEST(ChatAnswerDraft, AQuoteIndexIsReadAsWrittenAndNamedInTheRetry)
{
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; going through one
    // would turn it into 9007199254740992. The next two are the ends of the signed 64-bit range,
    // and 1e20 lies beyond it, so it is named as the upper end. Only index 1 exists in matn-9 and
    // resolves.
    const struct {
        const char* index;
        std::string retry;
    } cases[] = {
        {"1", "resolved"},
        {"2", "Paragraph 1, citation 1: quotation index 2 is not available in matn-9."},
        {"-1", "Paragraph 1, citation 1: quotation index -1 is not available in matn-9."},
        {"9007199254740993", "Paragraph 1, citation 1: quotation index 9007199254740993 is not available in matn-9."},
        {"9223372036854775807", "Paragraph 1, citation 1: quotation index 9223372036854775807 is not available in matn-9."},
        {"-9223372036854775808", "Paragraph 1, citation 1: quotation index -9223372036854775808 is not available in matn-9."},
        // Past any integer: still an index, held at the end of the range.
        {"1e20", "Paragraph 1, citation 1: quotation index 9223372036854775807 is not available in matn-9."},
    };
    for (const auto& c : cases) {
        // The index is pasted in as text, so the test itself never converts the number before
        // fromJson() reads it.
        const QByteArray json = QByteArray(R"({"insufficientEvidence":false,"blocks":[{"text":"t","citations":[{"evidenceID":"matn-9","quoteIndex":)")
                                + c.index + "}]}]}";
        const std::optional<Draft> read = Draft::fromJson(json);
        // Must be an assertion that stops the test, because the next line dereferences the draft.
        ASSERT_TRUE(read.has_value()) << c.index;
        EXPECT_EQ(diagnostic(*read), c.retry) << c.index;
    }
}

TEST(StudyChatError, DescribesEachKindInEnglish)
{
    EXPECT_EQ(StudyChatError::invalidArguments(QStringLiteral("Invalid query.")).description(), QStringLiteral("Invalid query."));
    // An error of this kind shows its own message to the reader and has no citation details.
    EXPECT_EQ(StudyChatError::invalidArguments(QStringLiteral("Invalid query.")).citationDetails(), std::nullopt);
    EXPECT_EQ(StudyChatError::invalidResponse().description(),
              QStringLiteral("The chat service returned an unexpected reply. Please try again."));
    EXPECT_EQ(StudyChatError::incomplete().description(),
              QStringLiteral("The chat service could not finish the answer. Try asking a narrower question."));
    EXPECT_EQ(StudyChatError::limitReached().description(),
              QStringLiteral("The research limit for this question was reached. Try a narrower question or a specific page."));
    // Here the argument becomes the details and not the description, which is the fixed sentence
    // that diagnostic() checks above.
    EXPECT_EQ(StudyChatError::invalidCitations(QStringLiteral("d")).citationDetails(), QStringLiteral("d"));
}

} // namespace
