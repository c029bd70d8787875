#include "ChatFixtureLibrary.h"
#include "support/ResponsesReplies.h"

#include "chat/ChatConnectionError.h"
#include "chat/ChatJson.h"
#include "chat/OpenAIStudyTransport.h"
#include "chat/StudyChatStore.h"
#include "library/APIKeyStore.h"
#include "library/OpenAIService.h"
#include "settings/AppLanguage.h"
#include "settings/Consent.h"
#include "settings/Defaults.h"
#include "state/StudyStore.h"
#include "support/AwaitTask.h"
#include "support/KeptLog.h"
#include "support/PrivateSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

using namespace ResponsesReplies;

namespace {

const QString storeConsentKey = Consents::key(Consent::studyChat);
const QString storeResponses = AIServiceStandIn::responsesPath;

// Gets the parser's own wording by parsing the same bytes, so the log check need not spell it out.
// The body must be malformed: one that parses gives an empty string, which any log text contains.
QString jsonReaderMessage(const QByteArray& body)
{
    try {
        ChatJson::parse(body);
    } catch (const JsonReadError& error) {
        return error.description();
    }
    return {};
}

const QString storeAPIKey = QStringLiteral("sk-store-7a2e");

// Rows fill this by position, so a new field belongs at the end, with a default, or existing rows
// shift.
struct EndToEndCase {
    const char* name;
    // Runs before the question is sent, so its replies are already queued when the first request
    // arrives.
    std::function<void(AIServiceStandIn&)> script;
    // The turn's text; none for a failure whose wording belongs to the network
    // layer, or for a question the model still answers.
    std::optional<QString> error;
    bool stopOnceAsked = false;
    // Expects an answer and no error; `error` is then not looked at.
    bool answered = false;
    // Shorter than the real 90 s, to see a time-out.
    std::chrono::milliseconds timeout = OpenAIStudyTransport::defaultTimeout;
    // Runs after the first question ends and before the follow-up is sent, so it sees the first
    // question's requests alone.
    std::function<void(const AIServiceStandIn&)> check = {};
};

// The tool outputs the model was sent back with its second request.
QStringList toolOutputs(const AIServiceStandIn& service)
{
    QStringList outputs;
    // With no second request the list is empty, so a caller's comparison fails instead of indexing
    // past the end.
    if (service.requests().size() < 2)
        return outputs;
    // The input array can mix item types; only function_call_output items are kept, in the order
    // they were sent.
    const QJsonArray input = QJsonDocument::fromJson(service.requests()[1].body)[QStringLiteral("input")].toArray();
    for (const QJsonValue& item : input) {
        if (item[QStringLiteral("type")].toString() == QStringLiteral("function_call_output"))
            outputs.append(item[QStringLiteral("output")].toString());
    }
    return outputs;
}

// The store with the real client and transport, against the stand-in and the
// fixture library: every way a question can end leaves the store idle with
// its turn's text, and ready for the next question.
TEST(StudyChatStoreEndToEnd, EveryOutcomeEndsTheQuestionWithItsText)
{
    SORVIK_USE_PRIVATE_SESSION();
    FixtureLibrary fixture{ChatFixtureLibrary::sql()};
    QTemporaryDir dir;
    // The store's settings live in this temporary file, while the consent switch below goes
    // through Defaults::standard().
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    StudyStore::Services services;
    services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
    StudyStore store(defaults, services);
    store.setRepository(std::make_shared<ActorStudyLibrary>(fixture.open()));
    // A question is refused without an open passage, so one is filled in by hand.
    Passage open;
    open.id = ChatFixtureLibrary::openPassage;
    open.position = 2;
    open.chapterTitle = QStringLiteral("كتاب الطهارة");
    store.setPassage(open);
    // An array that is opened and never closed. The log check at the end parses the same bytes
    // again to learn which message to look for.
    const QByteArray broken = "{\"output\": [";
    const QList<EndToEndCase> cases = {
        // The reader is told in words of the chat's own; the parser's words go to the log.
        {"body not JSON", [&](AIServiceStandIn& s) { s.enqueue(storeResponses, AIServiceStandIn::Reply{200, broken, {}}); },
         QStringLiteral("The chat service’s reply could not be read. Please try again.")},
        {"reply over the cap",
         [](AIServiceStandIn& s) {
             // One byte over the limit. The body is not valid JSON either, so getting the service
             // text instead of the could-not-be-read text shows that the size limit acted first.
             s.enqueue(storeResponses, AIServiceStandIn::Reply{200, QByteArray(OpenAIService::maximumReplyBytes + 1, '['), {}});
         },
         ChatConnectionError(ChatConnectionError::Kind::service).description()},
        {"rejected key", [](AIServiceStandIn& s) { s.enqueue(storeResponses, AIServiceStandIn::error(401, QStringLiteral("bad key"))); },
         ChatConnectionError(ChatConnectionError::Kind::rejectedKey).description()},
        {"rate limited", [](AIServiceStandIn& s) { s.enqueue(storeResponses, AIServiceStandIn::error(429, QStringLiteral("slow"))); },
         ChatConnectionError(ChatConnectionError::Kind::rateLimit).description()},
        {"server error", [](AIServiceStandIn& s) { s.enqueue(storeResponses, AIServiceStandIn::error(500, QStringLiteral("down"))); },
         ChatConnectionError(ChatConnectionError::Kind::service).description()},
        {"redirect",
         [](AIServiceStandIn& s) {
             s.enqueue(storeResponses, AIServiceStandIn::Reply{307, {}, {{"Location", s.address().toString().toUtf8() + "/v1/embeddings"}}});
         },
         ChatConnectionError(ChatConnectionError::Kind::service).description()},
        {"cut connection", [](AIServiceStandIn& s) { s.enqueue(storeResponses, AIServiceStandIn::cut(AIServiceStandIn::Delivery::cutAfterStatus)); },
         std::nullopt},
        {"time-out", [](AIServiceStandIn& s) { s.enqueue(storeResponses, AIServiceStandIn::held()); },
         QStringLiteral("The chat service did not answer in time. Please try again."), false, false,
         std::chrono::milliseconds(300)},
        // A tool the model made up, or arguments meant to break out of the
        // library's queries, go back to the model as the tool's error; the
        // question goes on and ends answered, the library untouched.
        {"unknown tool",
         [](AIServiceStandIn& s) {
             // Two replies are needed: the tool call makes the client send a second request with
             // the tool's output, and that request takes the second reply.
             s.enqueue(storeResponses, reply({functionCall(QStringLiteral("drop_units"), QStringLiteral("a"), QStringLiteral("{}"))}));
             s.enqueue(storeResponses, insufficient());
         },
         std::nullopt, false, true, OpenAIStudyTransport::defaultTimeout,
         [](const AIServiceStandIn& s) {
             EXPECT_EQ(toolOutputs(s), QStringList{QStringLiteral("{\"error\":\"Unknown read-only library tool.\"}")});
         }},
        {"hostile arguments",
         [](AIServiceStandIn& s) {
             // Three calls in one reply, each wrong in its own way: SQL in the query with an
             // unknown source, counts out of range, and arguments cut off in mid-object.
             s.enqueue(storeResponses,
                       reply({functionCall(QStringLiteral("search_library"), QStringLiteral("b"),
                                           QStringLiteral("{\"query\":\"'); DROP TABLE units;--\",\"scope\":\"both\","
                                                          "\"source_id\":\"units\",\"chapter_id\":null,"
                                                          "\"start_position\":null,\"end_position\":null}")),
                              functionCall(QStringLiteral("read_area"), QStringLiteral("c"),
                                           QStringLiteral("{\"passage_id\":11,\"before\":99999999,\"after\":-1}")),
                              functionCall(QStringLiteral("read_page"), QStringLiteral("d"), QStringLiteral("{\"source_id\":"))}));
             s.enqueue(storeResponses, insufficient());
         },
         std::nullopt, false, true, OpenAIStudyTransport::defaultTimeout,
         [](const AIServiceStandIn& s) {
             const QStringList outputs = toolOutputs(s);
             // ASSERT_EQ leaves only this lambda, which is enough to protect the indexing below;
             // the test body carries on.
             ASSERT_EQ(outputs.size(), 3);
             EXPECT_EQ(outputs[0], QStringLiteral("{\"error\":\"Unknown source_id.\"}"));
             for (const QString& output : outputs)
                 EXPECT_TRUE(output.startsWith(QStringLiteral("{\"error\":\""))) << output.toStdString();
         }},
        {"stopped while asking", [](AIServiceStandIn& s) { s.enqueue(storeResponses, AIServiceStandIn::held()); },
         QStringLiteral("Stopped"), true},
        {"consent withdrawn between requests",
         [](AIServiceStandIn& s) {
             // The reply is made when the request arrives, so consent holds for the first request
             // and is gone before the tool's output could go out in a second one.
             s.enqueue(storeResponses, [](const AIServiceStandIn::Request&) {
                 Defaults::standard().setValue(storeConsentKey, false);
                 QJsonArray output;
                 output.append(functionCall(QStringLiteral("list_chapters"), QStringLiteral("c0"), QStringLiteral("{}")));
                 return reply(output);
             });
         },
         ChatConnectionError(ChatConnectionError::Kind::consent).description()},
    };
    // The stored texts are looked up in the interface language.
    AppLanguages::setCurrent(AppLanguage::arabic);
    // Kept in an optional so that reset() can end the capture before the final expectations run.
    std::optional<KeptLog> log(std::in_place);
    for (const EndToEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Defaults::standard().setValue(storeConsentKey, true);
        // Saving is asynchronous and has to finish before send() needs the key.
        ASSERT_TRUE(awaitTask(APIKeyStore::save(storeAPIKey)));
        AIServiceStandIn service;
        c.script(service);
        StudyChatStore chat;
        // Only the row with its own time-out replaces the engine; the others run with the one the
        // chat starts with.
        if (c.timeout != OpenAIStudyTransport::defaultTimeout)
            chat.setEngine(StudyChatStore::openAIEngine(c.timeout));
        chat.setDraft(QStringLiteral("ما حكم الماء المطلق؟"));
        chat.send(store, {QStringLiteral("quenor")});
        ASSERT_TRUE(chat.running());
        if (c.stopOnceAsked) {
            // Waits until the request has really arrived, so that stop() interrupts a question in
            // flight and not one still being prepared.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requests().isEmpty(); }, 10000));
            chat.stop();
        }
        // Shorter than the default time-out, so a question that hangs fails here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.running(); }, 20000));

        ASSERT_EQ(chat.turns().size(), 1);
        const StudyChatTurn turn = chat.turns().first();
        EXPECT_EQ(chat.activity(), QString());
        if (c.check)
            c.check(service);
        if (c.answered) {
            EXPECT_FALSE(turn.error);
            ASSERT_TRUE(turn.answer);
            EXPECT_TRUE(turn.answer->insufficientEvidence);
        } else {
            EXPECT_FALSE(turn.answer);
            ASSERT_TRUE(turn.error);
            if (c.error) {
                EXPECT_EQ(*turn.error, L(*c.error));
                // Equality with L() alone would also hold if the lookup handed back the English
                // text.
                EXPECT_NE(*turn.error, *c.error) << "shown in Arabic";
            } else {
                EXPECT_FALSE(turn.error->isEmpty());
                // The wording is left open, but a cut connection must not look like the reader's
                // own stop.
                EXPECT_NE(*turn.error, L(QStringLiteral("Stopped")));
            }
        }

        // The next question goes through at once and is answered.
        Defaults::standard().setValue(storeConsentKey, true);
        // Queued only now, so the first question could not have used it up.
        service.enqueue(storeResponses, insufficient());
        chat.setDraft(QStringLiteral("وما الطهور؟"));
        chat.send(store, {QStringLiteral("quenor")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.running(); }, 20000));
        ASSERT_EQ(chat.turns().size(), 2);
        ASSERT_TRUE(chat.turns()[1].answer);
        EXPECT_TRUE(chat.turns()[1].answer->insufficientEvidence);
    }
    // Both findings are read while the log still exists; the expectations come after it is
    // released and the language is back to English.
    const bool secret = log->showsSecret(storeAPIKey);
    const bool parserLogged = log->text().contains(jsonReaderMessage(broken));
    log.reset();
    AppLanguages::setCurrent(AppLanguage::english);
    EXPECT_TRUE(parserLogged);
    Defaults::standard().remove(storeConsentKey);
    EXPECT_FALSE(secret);
}

} // namespace
