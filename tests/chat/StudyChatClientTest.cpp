#include "ChatFixtureLibrary.h"
#include "support/ResponsesReplies.h"

#include "chat/ChatConnectionError.h"
#include "chat/ChatQuotations.h"
#include "chat/OpenAIStudyTransport.h"
#include "chat/StudyChatClient.h"
#include "chat/StudyChatError.h"
#include "library/APIKeyStore.h"
#include "library/NetworkError.h"
#include "library/OpenAIService.h"
#include "settings/Consent.h"
#include "settings/Defaults.h"
#include "support/AwaitTask.h"
#include "support/KeptLog.h"
#include "support/PrivateSession.h"

#include <QJsonDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;
using namespace ResponsesReplies;

namespace {

const QString clientConsentKey = Consents::key(Consent::studyChat);
const QString clientAPIKey = QStringLiteral("sk-loop-31d0");
const QString question = QStringLiteral("ما حكم الماء المطلق؟");
const QString clientResponses = AIServiceStandIn::responsesPath;

// A strict tool must list every property as required, so an argument that may be left out is
// allowed to be null instead, as chapter_id is. Comparing the required list with the sorted
// property names catches both a forgotten key and a changed order.
TEST(StudyChatClientRequest, ToolsAreStrictObjectsWithSortedRequiredKeys)
{
    const QJsonArray tools = StudyChatClient::tools();
    QStringList names;
    for (const QJsonValue& tool : tools) {
        names.append(tool[QStringLiteral("name")].toString());
        EXPECT_EQ(tool[QStringLiteral("type")].toString(), QStringLiteral("function"));
        EXPECT_EQ(tool[QStringLiteral("strict")], QJsonValue(true));
        const QJsonObject parameters = tool[QStringLiteral("parameters")].toObject();
        EXPECT_EQ(parameters[QStringLiteral("additionalProperties")], QJsonValue(false));
        QStringList required;
        for (const QJsonValue& key : parameters[QStringLiteral("required")].toArray())
            required.append(key.toString());
        QStringList sorted = parameters[QStringLiteral("properties")].toObject().keys();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(required, sorted);
    }
    // The order counts too: the checks below reach search_library as tools[0] and list_chapters as
    // tools[3].
    EXPECT_EQ(names, (QStringList{QStringLiteral("search_library"), QStringLiteral("read_page"), QStringLiteral("read_area"),
                                  QStringLiteral("list_chapters")}));
    const QJsonObject search = tools[0][QStringLiteral("parameters")][QStringLiteral("properties")].toObject();
    EXPECT_EQ(search[QStringLiteral("chapter_id")].toObject(),
              (QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("integer"), QStringLiteral("null")}}}));
    EXPECT_EQ(search[QStringLiteral("scope")][QStringLiteral("enum")].toArray().size(), 3);
    EXPECT_EQ(tools[3][QStringLiteral("parameters")][QStringLiteral("properties")].toObject(), QJsonObject());
}

TEST(StudyChatClientRequest, TheSchemaOffersOnlyQuotationsThatExist)
{
    // This text of 187 characters is offered as two quotations. The two-letter text below yields
    // none, so its id must be missing from the schema altogether.
    ChatEvidence quotable;
    quotable.id = QStringLiteral("matn-9");
    quotable.text = QStringLiteral("ا").repeated(179) + QStringLiteral("، ثم قال");
    ChatEvidence empty;
    empty.id = QStringLiteral("unit-1-page-0");
    empty.text = QStringLiteral("اب");
    QJsonObject request;
    // schemaChoices() reads a whole request, so the schema is placed where a real one carries it,
    // under text, format and schema.
    request[QStringLiteral("text")] = QJsonObject{
        {QStringLiteral("format"), QJsonObject{{QStringLiteral("schema"), StudyChatClient::answerSchema({quotable, empty})}}}};
    EXPECT_EQ(schemaChoices(request), (QList<QPair<QString, qsizetype>>{{QStringLiteral("matn-9"), 2}}));

    // Without evidence the citation choices are an empty anyOf, which nothing can match, while a
    // block needs at least one citation. Only an empty block list can then fit the schema, which
    // is why blocks must have no minItems.
    const QJsonObject none = StudyChatClient::answerSchema({});
    const QJsonObject blocks = none[QStringLiteral("properties")][QStringLiteral("blocks")].toObject();
    EXPECT_EQ(blocks[QStringLiteral("maxItems")].toInteger(), 12);
    EXPECT_FALSE(blocks.contains(QStringLiteral("minItems")));
    const QJsonObject citations = blocks[QStringLiteral("items")][QStringLiteral("properties")][QStringLiteral("citations")].toObject();
    EXPECT_EQ(citations[QStringLiteral("minItems")].toInteger(), 1);
    EXPECT_EQ(citations[QStringLiteral("maxItems")].toInteger(), 8);
    EXPECT_EQ(citations[QStringLiteral("items")][QStringLiteral("anyOf")].toArray(), QJsonArray());
    EXPECT_EQ(none[QStringLiteral("required")].toArray(), (QJsonArray{QStringLiteral("blocks"), QStringLiteral("insufficientEvidence")}));
}

TEST(StudyChatClientRequest, InstructionsNameTheBookAndTheLanguage)
{
    const QString text = StudyChatClient::instructions(QStringLiteral("متن تالفيرا"), QStringLiteral("Arabic"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("You are a careful reading companion for متن تالفيرا and its bundled commentaries.\n"
                                               "Answer in the user's language, defaulting to Arabic. Explain or translate only "
                                               "from supplied library evidence.\n")));
    // The text ends without a line feed, so 21 of them make 22 lines. Adding or removing a line of
    // the instructions has to be matched here.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 21);
    EXPECT_TRUE(text.endsWith(QStringLiteral("excerpts truncated.")));
}

// One question as the store asks it, against the fixture library and the stand-in.
struct QuestionRun {
    // The leading colons are needed: inside the struct the plain name would mean this member
    // itself, not the constant above.
    QString question = ::question;
    QList<ChatHistoryTurn> history;
    std::chrono::milliseconds timeout = OpenAIStudyTransport::defaultTimeout;
    ChatStopToken stop = std::make_shared<ChatStop>();
    // Called from the activity callback, after a reply has asked for a tool. A row uses it to
    // change the stop, the consent or the key in the middle of the loop.
    std::function<void(const QString&)> onActivity;
    QStringList activities;
    std::optional<ChatAnswer> answer;
};

// The script runs before the client is built and the check after the question has ended. The
// request count includes a request that failed, and zero means the question was refused before
// anything was sent. A row without a check is judged by outcome and count alone.
struct LoopCase {
    const char* name;
    std::function<void(AIServiceStandIn&, QuestionRun&)> script;
    std::string outcome; // "answer", or the error's description, "network", "cancelled", "json"
    qsizetype requests;
    std::function<void(const AIServiceStandIn&, const QuestionRun&)> check = {};
};

// Appends the calls to output, which is where the result is found. Their ids run from c0 upwards,
// so 14 calls end at c13 and each output can be matched to its call.
QString repeatedCalls(qsizetype count, QJsonArray& output)
{
    for (qsizetype i = 0; i < count; ++i)
        output.append(functionCall(QStringLiteral("list_chapters"), QStringLiteral("c%1").arg(i), QStringLiteral("{}")));
    return {};
}

// One reply that asks for this many lookups at once. list_chapters takes no arguments, so the
// number of calls is all that varies.
AIServiceStandIn::Reply calls(qsizetype count)
{
    QJsonArray output;
    repeatedCalls(count, output);
    return reply(output);
}

// outcomeOf() returns only text, so these wordings are what tells one error from another in the
// table. A change to a message shown to the user must be repeated here.
const std::string rejected = "OpenAI did not accept the API key. Check it in Settings.";
const std::string limit = "The research limit for this question was reached. Try a narrower question or a specific page.";
const std::string unexpected = "The chat service returned an unexpected reply. Please try again.";
const std::string unfinished = "The chat service could not finish the answer. Try asking a narrower question.";
const std::string unverified = "The answer could not be verified against its source excerpts. Try asking a narrower question.";
const std::string questionMessage = "Ask a question of up to 4,000 characters.";
const std::string timedOut = "The chat service did not answer in time. Please try again.";

// The input of the n-th request.
QJsonArray input(const AIServiceStandIn& service, qsizetype n)
{
    // Counts from zero. value() gives a default request when the n-th was not sent, instead of
    // reading past the end of the list.
    return service.requests(AIServiceStandIn::responsesPath).value(n).json()[QStringLiteral("input")].toArray();
}

// An answer with one block whose only citation quotes its evidence in full. The number goes into
// the id, so turn 3 gives unit-93-page-0 and the turns can be told apart in the request.
ChatAnswer earlierAnswer(int n)
{
    ChatEvidence e;
    e.id = QStringLiteral("unit-9%1-page-0").arg(n);
    e.text = QStringLiteral("جواب سابق رقم %1").arg(n);
    return {false, {{QStringLiteral("Answer %1").arg(n), {{e.id, e.text}}}}, {e}};
}

// The exact message the client sends back for index 99. Paragraphs and citations are counted from
// 1 in it, while quoteIndex counts from 0.
const QString badIndexMessage = QStringLiteral(
    "Citation selection failed: Paragraph 1, citation 1: quotation index 99 is not available in matn-11. Every "
    "citation.evidenceID must be a supplied evidence.id, never a book sourceID such as matn or varnek. Set quoteIndex to "
    "an index in that evidence's quotations array. Do not generate quote text. Choose source passages that support each "
    "paragraph; if the sources do not support an answer, return insufficientEvidence=true and blocks=[].");

const LoopCase loopCases[] = {
    {"toolRoundCitesFromTheSchema",
     [](AIServiceStandIn& s, QuestionRun&) {
         // The first reply asks for a page and the second cites a unit of that page, so the row
         // passes only if the lookup's evidence reaches the schema of the second request.
         s.enqueue(clientResponses, reply({functionCall(QStringLiteral("read_page"), QStringLiteral("call_1"),
                                                  QStringLiteral("{\"source_id\":\"lumask\",\"volume\":3,\"page\":40,\"offset\":0}"))}));
         s.enqueue(clientResponses, answerFromSchema(QStringLiteral("unit-200-page-0")));
     },
     "answer", 2,
     [](const AIServiceStandIn& s, const QuestionRun& run) {
         ASSERT_TRUE(run.answer);
         // The first unit of the page, as the fixture wrote it.
         EXPECT_EQ(run.answer->blocks.first().citations.first(),
                   (ChatCitation{QStringLiteral("unit-200-page-0"),
                                 QStringLiteral("الوحدة 1 من الصفحة. وَالمَاءُ المُطْلَقُ طَهُورٌ فِي نَفْسِهِ، مُطَهِّرٌ لِغَيْرِهِ مَا لَمْ يَتَغَيَّرْ.")}));
         EXPECT_EQ(run.answer->evidence.size(), 1);
         // The activity is reported once for the lookup, under the tool's name; the final answer
         // adds none.
         EXPECT_EQ(run.activities, QStringList{QStringLiteral("read_page")});
         const QJsonObject first = s.requests().first().json();
         // QJsonObject returns its keys sorted, so this compares the complete set of fields and an
         // added one fails as well.
         EXPECT_EQ(first.keys(), (QStringList{QStringLiteral("input"), QStringLiteral("instructions"), QStringLiteral("max_output_tokens"),
                                              QStringLiteral("model"), QStringLiteral("parallel_tool_calls"), QStringLiteral("store"),
                                              QStringLiteral("text"), QStringLiteral("tools")}));
         EXPECT_EQ(first[QStringLiteral("model")].toString(), QStringLiteral("gpt-4.1"));
         EXPECT_EQ(first[QStringLiteral("store")], QJsonValue(false));
         EXPECT_EQ(first[QStringLiteral("parallel_tool_calls")], QJsonValue(false));
         EXPECT_EQ(first[QStringLiteral("max_output_tokens")].toInteger(), 4500);
         EXPECT_EQ(first[QStringLiteral("text")][QStringLiteral("format")][QStringLiteral("name")].toString(), QStringLiteral("grounded_answer"));
         EXPECT_EQ(first[QStringLiteral("text")][QStringLiteral("format")][QStringLiteral("strict")], QJsonValue(true));
         EXPECT_EQ(first[QStringLiteral("tools")].toArray(), StudyChatClient::tools());
         const QJsonArray opening = input(s, 0);
         ASSERT_EQ(opening.size(), 1);
         // The content of the user message is itself JSON written as a string, so it has to be
         // parsed a second time.
         const QJsonObject user = QJsonDocument::fromJson(opening[0][QStringLiteral("content")].toString().toUtf8()).object();
         EXPECT_EQ(user.keys(), (QStringList{QStringLiteral("prior_cited_evidence"), QStringLiteral("question"), QStringLiteral("reading_context")}));
         EXPECT_EQ(user[QStringLiteral("question")].toString(), question);
         // The page came only with the tool call.
         const QList<QPair<QString, qsizetype>> before = schemaChoices(first);
         // Before the lookup the schema offers evidence found from the question and reading
         // position, but not the page's unit. The second check shows that the list was not simply
         // empty.
         EXPECT_FALSE(std::any_of(before.begin(), before.end(), [](const auto& c) { return c.first == QStringLiteral("unit-200-page-0"); }));
         EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](const auto& c) { return c.first == QStringLiteral("unit-100-passage-11-0"); }));
         // As store is false, the second request carries the exchange again: the opening message,
         // the model's call and the call's output, in that order.
         const QJsonArray second = input(s, 1);
         ASSERT_EQ(second.size(), 3);
         EXPECT_EQ(second[1][QStringLiteral("type")].toString(), QStringLiteral("function_call"));
         EXPECT_EQ(second[2][QStringLiteral("type")].toString(), QStringLiteral("function_call_output"));
         EXPECT_EQ(second[2][QStringLiteral("call_id")].toString(), QStringLiteral("call_1"));
         EXPECT_TRUE(second[2][QStringLiteral("output")].toString().startsWith(QStringLiteral("{\"evidence\":[")));
     }},
    {"blankQuestion", [](AIServiceStandIn&, QuestionRun& run) { run.question = QStringLiteral(" \n\t "); }, questionMessage, 0},
    {"questionOf4001Characters", [](AIServiceStandIn&, QuestionRun& run) { run.question = QStringLiteral("سَ").repeated(4001); }, questionMessage, 0},
    {"questionOf4000Characters",
     [](AIServiceStandIn& s, QuestionRun& run) {
         // Each repetition is a letter with a vowel mark, two UTF-16 units. The 4,000 characters
         // are therefore 8,000 units in a QString, and a limit based on size() would refuse this
         // question.
         run.question = QStringLiteral("سَ").repeated(4000);
         s.enqueue(clientResponses, insufficient());
     },
     "answer", 1},
    {"bodyNotJson", [](AIServiceStandIn& s, QuestionRun&) { s.enqueue(clientResponses, AIServiceStandIn::Reply{200, "{\"output\": [", {}}); }, "json", 1},
    {"topLevelArray", [](AIServiceStandIn& s, QuestionRun&) { s.enqueue(clientResponses, AIServiceStandIn::Reply{200, "[]", {}}); }, unexpected, 1},
    {"outputNotAnArray",
     [](AIServiceStandIn& s, QuestionRun&) {
         // This body is valid JSON of the wrong shape, so it must end as an unexpected reply and
         // not as a JSON error, which is kept for a body that cannot be parsed.
         s.enqueue(clientResponses, AIServiceStandIn::json({{QStringLiteral("status"), QStringLiteral("completed")}, {QStringLiteral("output"), 3}}));
     },
     unexpected, 1},
    {"callWithoutCallId",
     [](AIServiceStandIn& s, QuestionRun&) {
         QJsonObject call = functionCall(QStringLiteral("list_chapters"), QStringLiteral("c"), QStringLiteral("{}"));
         // The call_id ties an output to its call. Without one the whole reply is refused, since
         // no output could be sent back for it.
         call.remove(QStringLiteral("call_id"));
         s.enqueue(clientResponses, reply({call}));
     },
     unexpected, 1},
    {"incompleteWithText",
     [](AIServiceStandIn& s, QuestionRun&) {
         // The text alone would be a valid answer. The row shows that the incomplete status
         // outweighs it.
         s.enqueue(clientResponses, reply({message({QStringLiteral("{\"insufficientEvidence\":true,\"blocks\":[]}")})}, QStringLiteral("incomplete")));
     },
     unfinished, 1},
    {"refusal", [](AIServiceStandIn& s, QuestionRun&) { s.enqueue(clientResponses, reply({refusal(QStringLiteral("No."))})); }, unfinished, 1},
    {"unknownToolAndHostileArgumentsGoBackToTheModel",
     [](AIServiceStandIn& s, QuestionRun&) {
         // Three mistakes in one reply: a tool that does not exist, a source that does not exist
         // and arguments cut off in the middle. None ends the question; each becomes an error
         // output that the model can react to.
         s.enqueue(clientResponses, reply({functionCall(QStringLiteral("drop_units"), QStringLiteral("a"), QStringLiteral("{}")),
                                     functionCall(QStringLiteral("search_library"), QStringLiteral("b"),
                                                  QStringLiteral("{\"query\":\"'); DROP TABLE units;--\",\"scope\":\"both\",\"source_id\":\"units\"}")),
                                     functionCall(QStringLiteral("read_page"), QStringLiteral("c"), QStringLiteral("{\"source_id\":"))}));
         s.enqueue(clientResponses, insufficient());
     },
     "answer", 2,
     [](const AIServiceStandIn& s, const QuestionRun&) {
         const QJsonArray second = input(s, 1);
         // One opening message, three calls and then their three outputs make seven, so the
         // outputs stand at 4, 5 and 6 in the order of the calls.
         ASSERT_EQ(second.size(), 7);
         EXPECT_EQ(second[4][QStringLiteral("output")].toString(), QStringLiteral("{\"error\":\"Unknown read-only library tool.\"}"));
         EXPECT_EQ(second[5][QStringLiteral("output")].toString(), QStringLiteral("{\"error\":\"Unknown source_id.\"}"));
         EXPECT_TRUE(second[6][QStringLiteral("output")].toString().startsWith(QStringLiteral("{\"error\":\"")));
     }},
    {"nineteenCallsRunNone", [](AIServiceStandIn& s, QuestionRun&) { s.enqueue(clientResponses, calls(19)); }, limit, 1,
     [](const AIServiceStandIn&, const QuestionRun& run) { EXPECT_TRUE(run.activities.isEmpty()); }},
    {"fourteenThenFive",
     [](AIServiceStandIn& s, QuestionRun&) {
         // The calls of a reply are counted before the first of them runs. Fourteen pass, but five
         // more would make 19, so none of the five starts and the activities stay at 14.
         s.enqueue(clientResponses, calls(14));
         s.enqueue(clientResponses, calls(5));
     },
     limit, 2, [](const AIServiceStandIn&, const QuestionRun& run) { EXPECT_EQ(run.activities.size(), 14); }},
    {"endlessCallsStopAtNineRequests",
     [](AIServiceStandIn& s, QuestionRun&) {
         // Twelve replies are queued, more than the loop may use, so the end at nine requests is
         // the client's own limit and not an empty queue. The lookup asked for by the ninth reply
         // still runs, hence nine activities.
         for (int i = 0; i < 12; ++i)
             s.enqueue(clientResponses, calls(1));
     },
     limit, 9, [](const AIServiceStandIn&, const QuestionRun& run) { EXPECT_EQ(run.activities.size(), 9); }},
    {"badIndexThenGood",
     [](AIServiceStandIn& s, QuestionRun&) {
         // A citation that points nowhere gets a correction and another request instead of failing
         // the question. The model's second choice is then accepted.
         s.enqueue(clientResponses, answer({{QStringLiteral("matn-11"), 99}}));
         s.enqueue(clientResponses, answer({{QStringLiteral("matn-11"), 0}}));
     },
     "answer", 2,
     [](const AIServiceStandIn& s, const QuestionRun& run) {
         const QJsonArray second = input(s, 1);
         // The correction comes last in the input and has the developer role, which keeps it apart
         // from the user's words.
         EXPECT_EQ(second.last().toObject(), (QJsonObject{{QStringLiteral("role"), QStringLiteral("developer")},
                                                          {QStringLiteral("content"), badIndexMessage}}));
         ASSERT_TRUE(run.answer);
         // The model supplied only an index; the quote in the answer is cut from the passage's own
         // text, here its first quotation.
         EXPECT_EQ(run.answer->blocks.first().citations.first().quote,
                   ChatQuotations::of(ChatFixtureLibrary::passage11Text()).first());
     }},
    // An index no text has, too large even for an integer, is the model's
    // mistake to mend like any other.
    {"hugeIndexThenGood",
     [](AIServiceStandIn& s, QuestionRun&) {
         // Written as raw JSON because 1e20 lies above the largest 64-bit integer, about 9.2e18,
         // and so cannot be given as an integer index.
         const QString draft = QStringLiteral("{\"insufficientEvidence\":false,\"blocks\":[{\"text\":\"t\",\"citations\":"
                                              "[{\"evidenceID\":\"matn-11\",\"quoteIndex\":1e20}]}]}");
         s.enqueue(clientResponses, reply({message({draft})}));
         s.enqueue(clientResponses, answer({{QStringLiteral("matn-11"), 0}}));
     },
     "answer", 2,
     [](const AIServiceStandIn& s, const QuestionRun& run) {
         const QString retry = input(s, 1).last()[QStringLiteral("content")].toString();
         // Only the words on either side of the number are compared, which leaves open how so
         // large an index is printed.
         EXPECT_TRUE(retry.startsWith(QStringLiteral("Citation selection failed: Paragraph 1, citation 1: quotation index ")))
             << retry.toStdString();
         EXPECT_TRUE(retry.contains(QStringLiteral("is not available in matn-11."))) << retry.toStdString();
         EXPECT_TRUE(run.answer);
     }},
    {"twiceBad",
     [](AIServiceStandIn& s, QuestionRun&) {
         // The second mistake is of another kind, a book's source id in place of an evidence id.
         // It still ends the question, because the one correction has been used.
         s.enqueue(clientResponses, answer({{QStringLiteral("matn-11"), 99}}));
         s.enqueue(clientResponses, answer({{QStringLiteral("matn"), 0}}));
     },
     unverified, 2},
    {"badAfterTheEighthFollowUp",
     [](AIServiceStandIn& s, QuestionRun&) {
         // Eight lookups take eight requests and the bad answer arrives with the ninth. Its
         // correction would need a tenth, so the question ends at the research limit and not as
         // unverified.
         for (int i = 0; i < 8; ++i)
             s.enqueue(clientResponses, calls(1));
         s.enqueue(clientResponses, answer({{QStringLiteral("matn-11"), 99}}));
     },
     limit, 9},
    {"rejectedKey", [](AIServiceStandIn& s, QuestionRun&) { s.enqueue(clientResponses, AIServiceStandIn::error(401, QStringLiteral("bad key"))); }, rejected, 1},
    {"rateLimited", [](AIServiceStandIn& s, QuestionRun&) { s.enqueue(clientResponses, AIServiceStandIn::error(429, QStringLiteral("slow"))); },
     "OpenAI is rate limited or your API credit is exhausted. Check your account and try again.", 1},
    {"serverError", [](AIServiceStandIn& s, QuestionRun&) { s.enqueue(clientResponses, AIServiceStandIn::error(500, QStringLiteral("down"))); },
     "The chat service is unavailable. Please try again.", 1},
    {"redirect",
     [](AIServiceStandIn& s, QuestionRun&) {
         s.enqueue(clientResponses, AIServiceStandIn::Reply{307, {}, {{"Location", s.address().toString().toUtf8() + "/v1/embeddings"}}});
     },
     "The chat service is unavailable. Please try again.", 1},
    {"cutConnection", [](AIServiceStandIn& s, QuestionRun&) { s.enqueue(clientResponses, AIServiceStandIn::cut(AIServiceStandIn::Delivery::cutAfterStatus)); }, "network", 1},
    {"timeOut",
     [](AIServiceStandIn& s, QuestionRun& run) {
         // Takes effect because the transport is built from run.timeout after the script has run.
         run.timeout = 300ms;
         s.enqueue(clientResponses, AIServiceStandIn::held());
     },
     timedOut, 1},
    {"replyOverTheCap",
     [](AIServiceStandIn& s, QuestionRun&) {
         // One byte over the cap. Spaces alone are not valid JSON, so a reply that slipped past
         // the cap would end as "json" instead of the service's failure.
         s.enqueue(clientResponses, AIServiceStandIn::Reply{200, QByteArray(OpenAIService::maximumReplyBytes + 1, ' '), {}});
     },
     "The chat service is unavailable. Please try again.", 1},
    {"stopDuringAHeldRequest",
     [](AIServiceStandIn& s, QuestionRun& run) {
         ChatStopToken stop = run.stop;
         // The stop is fired from within the handler, when the request is known to be open. The
         // copied token keeps the switch alive for the timer, which uses it as its context object.
         s.enqueue(clientResponses, [stop](const AIServiceStandIn::Request&) {
             QTimer::singleShot(0, stop.get(), &ChatStop::stop);
             return AIServiceStandIn::held();
         });
     },
     "cancelled", 1},
    {"stopDuringAToolCall",
     [](AIServiceStandIn& s, QuestionRun& run) {
         // The stop falls between a reply and the request that would carry its outputs. The count
         // of one shows that nothing was sent after it.
         run.onActivity = [stop = run.stop](const QString&) { stop->stop(); };
         s.enqueue(clientResponses, calls(2));
     },
     "cancelled", 1},
    {"stopBeforeTheFirstRequest", [](AIServiceStandIn&, QuestionRun& run) { run.stop->stop(); }, "cancelled", 0},
    {"consentWithdrawnMidLoop",
     [](AIServiceStandIn& s, QuestionRun& run) {
         // The activity comes after the first request and before the second. Consent is read for
         // each request, so withdrawing it here stops the loop even though the question began with
         // permission.
         run.onActivity = [](const QString&) { Defaults::standard().setValue(clientConsentKey, false); };
         s.enqueue(clientResponses, calls(1));
     },
     "Allow sending chat questions and text excerpts to OpenAI in Settings.", 1},
    {"keyRemovedMidLoop",
     [](AIServiceStandIn& s, QuestionRun& run) {
         // The same moment for the key: it is looked up again for the next request and not kept
         // from the first.
         run.onActivity = [](const QString&) { EXPECT_TRUE(awaitTask(APIKeyStore::save(QString()))); };
         s.enqueue(clientResponses, calls(1));
     },
     "Add your OpenAI API key in Settings to use Study Chat.", 1},
    {"fiveEarlierTurnsSendTheLastThree",
     [](AIServiceStandIn& s, QuestionRun& run) {
         // Of five turns only 3, 4 and 5 are sent. Each becomes a question and an answer, so six
         // items precede the current question, which stands at index 6.
         for (int n = 1; n <= 5; ++n)
             run.history.append({QStringLiteral("سؤال %1").arg(n), QStringLiteral("Label %1").arg(n), earlierAnswer(n)});
         s.enqueue(clientResponses, insufficient());
     },
     "answer", 1,
     [](const AIServiceStandIn& s, const QuestionRun&) {
         const QJsonArray sent = input(s, 0);
         ASSERT_EQ(sent.size(), 7);
         // The position a question was asked from is put on a line before it, so the model can
         // tell what an earlier "this page" referred to.
         EXPECT_EQ(sent[0].toObject(), (QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                    {QStringLiteral("content"), QStringLiteral("Earlier reading position: Label 3\nسؤال 3")}}));
         EXPECT_EQ(sent[5][QStringLiteral("content")].toString(), QStringLiteral("Answer 5"));
         const QJsonObject user = QJsonDocument::fromJson(sent[6][QStringLiteral("content")].toString().toUtf8()).object();
         QStringList prior;
         for (const QJsonValue& e : user[QStringLiteral("prior_cited_evidence")].toArray())
             prior.append(e[QStringLiteral("id")].toString());
         // Evidence follows the same cut as the turns: the ids of turns 1 and 2 are gone and the
         // others keep the order of the conversation.
         EXPECT_EQ(prior, (QStringList{QStringLiteral("unit-93-page-0"), QStringLiteral("unit-94-page-0"), QStringLiteral("unit-95-page-0")}));
     }},
};

// Reduces an answer or a known exception to one string for the table. An exception of another type
// is not caught here and fails the test.
std::string outcomeOf(StudyChatClient& client, QuestionRun& run)
{
    try {
        // Records the name before calling the row's hook, so a lookup whose hook stops the
        // question is still counted. Holding run by reference works because awaitTask() finishes
        // before this function returns.
        StudyChatClient::Activity activity = [&run](const QString& name) {
            run.activities.append(name);
            if (run.onActivity)
                run.onActivity(name);
        };
        run.answer = awaitTask(client.answer(run.question, {500, QStringLiteral("matn")}, run.history, QStringLiteral("English"),
                                             activity, run.stop));
        return "answer";
    } catch (const StudyChatError& error) {
        return error.description().toStdString();
    } catch (const ChatConnectionError& error) {
        return error.what();
    } catch (const NetworkError&) {
        return "network";
    } catch (const CancelledError&) {
        return "cancelled";
    } catch (const JsonReadError&) {
        return "json";
    }
}

// The whole loop with the real client, transport and library. Every row ends
// in an answer or its named error; the library is only used off the main
// thread, and nothing of the key reaches the log.
TEST(StudyChatClientLoop, AnswersOrFailsByNameInEveryCase)
{
    SORVIK_USE_PRIVATE_SESSION();
    // Declared before the library, so it is destroyed after it.
    FixtureLibrary fixture{ChatFixtureLibrary::sql()};
    const std::shared_ptr<StudyLibrary> library = std::make_shared<ActorStudyLibrary>(fixture.open());
    // Read after the library has been opened, so that only uses made while answering are compared
    // at the end.
    const qint64 mainThreadUses = LibraryRepository::mainThreadUses();

    // Held in an optional so that the log can be ended by reset() before the function's end. It
    // spans all rows, which lets one look at the end cover them.
    std::optional<KeptLog> log(std::in_place);
    for (const LoopCase& c : loopCases) {
        SCOPED_TRACE(c.name);
        // Granted again for each row, since earlier rows may have taken away the consent or the
        // key.
        Defaults::standard().setValue(clientConsentKey, true);
        ASSERT_TRUE(awaitTask(APIKeyStore::save(clientAPIKey)));
        AIServiceStandIn service;
        QuestionRun run;
        // Must come before the client is built, because the script may change the time-out that
        // the transport is given.
        c.script(service, run);
        StudyChatClient client(library, std::make_shared<OpenAIStudyTransport>(run.timeout), SorvikEdition::talvera());
        EXPECT_EQ(outcomeOf(client, run), c.outcome);
        EXPECT_EQ(service.requests().size(), c.requests);
        for (const AIServiceStandIn::Request& request : service.requests())
            EXPECT_EQ(request.path, clientResponses);
        // An ASSERT that fails inside a check leaves only that check, so the rows after it still
        // run.
        if (c.check)
            c.check(service, run);
    }
    // The log has to be searched before reset() destroys it; the result is kept for the check
    // below.
    const bool secret = log->showsSecret(clientAPIKey);
    log.reset();
    Defaults::standard().remove(clientConsentKey);

    EXPECT_EQ(LibraryRepository::mainThreadUses(), mainThreadUses);
    EXPECT_FALSE(secret);
}

} // namespace
