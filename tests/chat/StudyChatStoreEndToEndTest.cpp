#include "ChatFixtureLibrary.h"
#include "ResponsesReplies.h"

#include "chat/ChatConnectionError.h"
#include "chat/ChatJson.h"
#include "chat/StudyChatStore.h"
#include "library/APIKeyStore.h"
#include "state/AppLanguage.h"
#include "state/Consent.h"
#include "state/Defaults.h"
#include "state/StudyStore.h"
#include "support/AwaitTask.h"
#include "support/PrivateSession.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace ResponsesReplies;

namespace {

const QString consentKey = Consents::key(Consent::studyChat);
const QString responses = AIServiceStandIn::responsesPath;

QString jsonReaderMessage(const QByteArray& body)
{
    try {
        ChatJson::parse(body);
    } catch (const JsonReadError& error) {
        return error.description();
    }
    return {};
}

struct EndToEndCase {
    const char* name;
    std::function<void(AIServiceStandIn&)> script;
    // The turn's text; none for a failure whose wording belongs to the network layer.
    std::optional<QString> error;
    bool stopOnceAsked = false;
};

// The store with the real client and transport, against the stand-in and the
// fixture library: every way a question can end leaves the store idle with
// its turn's text, and ready for the next question.
TEST(StudyChatStoreEndToEnd, EveryOutcomeEndsTheQuestionWithItsText)
{
    SORVIK_USE_PRIVATE_SESSION();
    FixtureLibrary fixture{ChatFixtureLibrary::sql()};
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    StudyStore::Services services;
    services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
    StudyStore store(defaults, services);
    store.setRepository(std::make_shared<ActorStudyLibrary>(fixture.open()));
    Passage open;
    open.id = ChatFixtureLibrary::openPassage;
    open.position = 2;
    open.chapterTitle = QStringLiteral("كتاب الطهارة");
    store.setPassage(open);
    StudyChatStore chat;

    const QByteArray broken = "{\"output\": [";
    const QList<EndToEndCase> cases = {
        {"body not JSON", [&](AIServiceStandIn& s) { s.enqueue(responses, AIServiceStandIn::Reply{200, broken, {}}); },
         jsonReaderMessage(broken)},
        {"rejected key", [](AIServiceStandIn& s) { s.enqueue(responses, AIServiceStandIn::error(401, QStringLiteral("bad key"))); },
         ChatConnectionError(ChatConnectionError::Kind::rejectedKey).description()},
        {"rate limited", [](AIServiceStandIn& s) { s.enqueue(responses, AIServiceStandIn::error(429, QStringLiteral("slow"))); },
         ChatConnectionError(ChatConnectionError::Kind::rateLimit).description()},
        {"server error", [](AIServiceStandIn& s) { s.enqueue(responses, AIServiceStandIn::error(500, QStringLiteral("down"))); },
         ChatConnectionError(ChatConnectionError::Kind::service).description()},
        {"redirect",
         [](AIServiceStandIn& s) {
             s.enqueue(responses, AIServiceStandIn::Reply{307, {}, {{"Location", s.address().toString().toUtf8() + "/v1/embeddings"}}});
         },
         ChatConnectionError(ChatConnectionError::Kind::service).description()},
        {"cut connection", [](AIServiceStandIn& s) { s.enqueue(responses, AIServiceStandIn::cut(AIServiceStandIn::Delivery::cutAfterStatus)); },
         std::nullopt},
        {"stopped while asking", [](AIServiceStandIn& s) { s.enqueue(responses, AIServiceStandIn::held()); },
         QStringLiteral("Stopped"), true},
        {"consent withdrawn between requests",
         [](AIServiceStandIn& s) {
             s.enqueue(responses, [](const AIServiceStandIn::Request&) {
                 Defaults::standard().setValue(consentKey, false);
                 QJsonArray output;
                 output.append(functionCall(QStringLiteral("list_chapters"), QStringLiteral("c0"), QStringLiteral("{}")));
                 return reply(output);
             });
         },
         ChatConnectionError(ChatConnectionError::Kind::consent).description()},
    };
    // The stored texts are looked up in the interface language.
    AppLanguages::setCurrent(AppLanguage::arabic);
    for (const EndToEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Defaults::standard().setValue(consentKey, true);
        ASSERT_TRUE(awaitTask(APIKeyStore::save(QStringLiteral("sk-store-7a2e"))));
        AIServiceStandIn service;
        c.script(service);
        chat.setTurns({});
        chat.setDraft(QStringLiteral("ما حكم الماء المطلق؟"));
        chat.send(store, {QStringLiteral("quenor")});
        ASSERT_TRUE(chat.running());
        if (c.stopOnceAsked) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requests().isEmpty(); }, 10000));
            chat.stop();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.running(); }, 20000));

        ASSERT_EQ(chat.turns().size(), 1);
        const StudyChatTurn turn = chat.turns().first();
        EXPECT_FALSE(turn.answer);
        ASSERT_TRUE(turn.error);
        if (c.error) {
            EXPECT_EQ(*turn.error, L(*c.error));
            if (c.error != jsonReaderMessage(broken)) {
                EXPECT_NE(*turn.error, *c.error) << "shown in Arabic";
            }
        }
        else
            EXPECT_NE(*turn.error, L(QStringLiteral("Stopped")));
        EXPECT_EQ(chat.activity(), QString());

        // The next question goes through at once and is answered.
        Defaults::standard().setValue(consentKey, true);
        service.enqueue(responses, insufficient());
        chat.setDraft(QStringLiteral("وما الطهور؟"));
        chat.send(store, {QStringLiteral("quenor")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chat.running(); }, 20000));
        ASSERT_EQ(chat.turns().size(), 2);
        ASSERT_TRUE(chat.turns()[1].answer);
        EXPECT_TRUE(chat.turns()[1].answer->insufficientEvidence);
    }
    AppLanguages::setCurrent(AppLanguage::english);
    Defaults::standard().remove(consentKey);
}

} // namespace
