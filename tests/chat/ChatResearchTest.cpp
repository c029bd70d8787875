/*
 * Tests the evidence a ChatResearch holds: what remember() accepts, and what initialEvidence()
 * gathers around the passage the reader has open. Small builders make evidence and book pages of a
 * chosen length, and the tests then compare ids, order and character totals. Evidence is looked at
 * from two sides, the JSON reading that initialEvidence() returns and the items the object keeps
 * afterwards, and these have to agree. The library behind it is the one built by
 * ChatFixtureLibrary::sql().
 */
#include "ChatFixtureLibrary.h"

#include "chat/ChatJson.h"
#include "chat/ChatQuotations.h"
#include "chat/ChatResearch.h"
#include "chat/StudyChatError.h"
#include "state/TextClusters.h"
#include "support/AwaitTask.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

ChatEvidence item(const QString& id, qsizetype characters)
{
    ChatEvidence e;
    e.id = id;
    // Voweled letters: the budget counts characters, not UTF-16 units.
    e.text = QStringLiteral("بَ").repeated(characters);
    return e;
}

// Keeps the order of the list, so a comparison checks the order as well as the content.
QStringList ids(const QList<ChatEvidence>& items)
{
    QStringList result;
    for (const ChatEvidence& e : items)
        result.append(e.id);
    return result;
}

// The same for evidence in JSON form. An entry without an id shows up as an empty string and is
// not skipped.
QStringList ids(const QJsonArray& payload)
{
    QStringList result;
    for (const QJsonValue& e : payload)
        result.append(e.toObject().value(QStringLiteral("id")).toString());
    return result;
}

// The research total counted afresh from what is held.
qint64 heldCharacters(const ChatResearch& r)
{
    qint64 total = 0;
    for (const ChatEvidence& e : r.allEvidence())
        total += characterCount(e.text);
    return total;
}

// A page as the reader has it on screen, handed over in the reading context. Its letters carry no
// vowel signs, so one character is one UTF-16 unit.
Commentary bookPage(qint64 id, qsizetype characters)
{
    Commentary unit;
    unit.id = id;
    unit.sourceID = QStringLiteral("lumask");
    unit.title = QStringLiteral("شرح لوماسك");
    unit.text = QStringLiteral("ح").repeated(characters);
    unit.isBookPage = true;
    return unit;
}

class ChatResearchTest : public ::testing::Test {
protected:
    // Each call makes an independent research with its own stop and an empty store, so one test
    // can hold several side by side. All of them read the same library.
    ChatResearch research(ChatReadingContext context = {ChatFixtureLibrary::openPassage})
    {
        return ChatResearch(library, std::move(context), SorvikEdition::talvera(), std::make_shared<ChatStop>());
    }

    // Must be declared before the library, which is opened from it during construction and, as
    // members are destroyed in reverse order, released before it.
    FixtureLibrary fixture{ChatFixtureLibrary::sql()};
    std::shared_ptr<StudyLibrary> library = std::make_shared<ActorStudyLibrary>(fixture.open());
};

TEST_F(ChatResearchTest, RemembersEachIdOnceWithinTheBudget)
{
    ChatResearch r = research();
    // The second "a" is ignored whole: its 10 characters are not added and its text does not
    // replace the first.
    r.remember({item(QStringLiteral("a"), 60000), item(QStringLiteral("a"), 10)});
    EXPECT_EQ(r.characters(), 60000);
    // Too long for what is left; a later, shorter item still fits exactly.
    r.remember({item(QStringLiteral("b"), 40001), item(QStringLiteral("c"), 40000), item(QStringLiteral("d"), 1)});
    EXPECT_EQ(ids(r.allEvidence()), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(r.characters(), 100000);
    // 60000 voweled letters are 120000 UTF-16 units, which shows that the first text was kept.
    EXPECT_EQ(r.evidenceMap().value(QStringLiteral("a")).text.size(), 120000);
}

TEST_F(ChatResearchTest, ListsEvidenceByIdAsText)
{
    ChatResearch r = research();
    // Ids are compared as text and not by their number, so "matn-10" comes before "matn-9" because
    // 1 sorts before 9.
    r.remember({item(QStringLiteral("unit-5-page-0"), 3), item(QStringLiteral("matn-9"), 3), item(QStringLiteral("matn-10"), 3)});
    EXPECT_EQ(ids(r.allEvidence()),
              (QStringList{QStringLiteral("matn-10"), QStringLiteral("matn-9"), QStringLiteral("unit-5-page-0")}));
}

TEST_F(ChatResearchTest, GathersTheOpenPassageVisiblePagesNeighboursAndLinkedUnits)
{
    // In order: the open passage, the active source, the focused unit, the pages on screen, the
    // unit in view for each source, and whether only checked links count. The assertions below
    // find each of them again in the reading.
    ChatReadingContext context{500, QStringLiteral("quenor"), 101, {bookPage(101, 50)}, {{QStringLiteral("quenor"), 101}}, false};
    ChatResearch r = research(context);
    const QJsonObject reading = awaitTask(r.initialEvidence());

    // The legacy id 500 opens passage 11; unit 101 is listed once, as the page the reader sees.
    EXPECT_EQ(ids(reading.value(QStringLiteral("evidence")).toArray()),
              (QStringList{QStringLiteral("matn-11"), QStringLiteral("unit-101-page-0"), QStringLiteral("matn-10"),
                           QStringLiteral("matn-12"), QStringLiteral("unit-100-passage-11-0"),
                           QStringLiteral("unit-102-passage-11-0")}));
    const QJsonObject first = reading.value(QStringLiteral("evidence")).toArray().first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), QStringLiteral("متن تالفيرا"));
    EXPECT_EQ(first.value(QStringLiteral("quotations")).toArray().size(), ChatQuotations::of(ChatFixtureLibrary::passage11Text()).size());

    // The evidence and the twelve fields checked below make up the 13, so a field added to the
    // reading fails here until it is covered.
    EXPECT_EQ(reading.keys().size(), 13);
    EXPECT_EQ(reading.value(QStringLiteral("passage_id")).toInteger(), 11);
    EXPECT_EQ(reading.value(QStringLiteral("position")).toInteger(), 2);
    EXPECT_EQ(reading.value(QStringLiteral("chapter_id")).toInteger(), 1);
    EXPECT_EQ(reading.value(QStringLiteral("chapter")).toString(), QStringLiteral("كتاب الطهارة"));
    EXPECT_EQ(reading.value(QStringLiteral("active_source_id")).toString(), QStringLiteral("quenor"));
    EXPECT_EQ(reading.value(QStringLiteral("focused_unit_id")).toInteger(), 101);
    EXPECT_EQ(reading.value(QStringLiteral("checked_links_only")), QJsonValue(false));
    EXPECT_EQ(reading.value(QStringLiteral("visible_unit_ids")).toArray(), QJsonArray{101});
    EXPECT_EQ(reading.value(QStringLiteral("viewport_unit_ids")).toObject(), (QJsonObject{{QStringLiteral("quenor"), 101}}));
    QStringList sources;
    for (const QJsonValue& source : reading.value(QStringLiteral("sources")).toArray()) {
        EXPECT_EQ(source.toObject().keys(), (QStringList{QStringLiteral("author"), QStringLiteral("id"), QStringLiteral("title")}));
        sources.append(source.toObject().value(QStringLiteral("id")).toString());
    }
    // The sources come in the order they were inserted, without "dictionary", which is not offered
    // as a source to cite.
    EXPECT_EQ(sources, (QStringList{QStringLiteral("matn"), QStringLiteral("quenor"), QStringLiteral("lumask"),
                                    QStringLiteral("brisken"), QStringLiteral("orvatt")}));
    EXPECT_EQ(reading.value(QStringLiteral("limited")), QJsonValue(false));
    EXPECT_EQ(reading.value(QStringLiteral("note")).toString(),
              QStringLiteral("Neighbouring passages provide context, not a claim that every linked commentary covers every clause."));
    EXPECT_EQ(ids(r.allEvidence()).size(), 6);
    // Each item's payload is the one the chat sends for that item anywhere else.
    for (const QJsonValue& sent : reading.value(QStringLiteral("evidence")).toArray()) {
        // The map gives an empty item for an id it does not hold, so the comparison also fails if
        // something was sent but not kept.
        const QString id = sent.toObject().value(QStringLiteral("id")).toString();
        EXPECT_EQ(sent, ChatJson::evidencePayload({r.evidenceMap().value(id)}).first()) << id.toStdString();
    }
    EXPECT_EQ(r.characters(), heldCharacters(r));
}

TEST_F(ChatResearchTest, TheFirstPassageHasOneNeighbourAndCheckedLinksOnlyDropsCandidates)
{
    // Passage 10 has position 1, so nothing comes before it. It has no links of its own, and the
    // links of its neighbour 11 are not followed.
    ChatResearch first = research({10});
    const QJsonObject reading = awaitTask(first.initialEvidence());
    EXPECT_EQ(ids(reading.value(QStringLiteral("evidence")).toArray()), (QStringList{QStringLiteral("matn-10"), QStringLiteral("matn-11")}));
    // Without a focused unit the key is still present and holds null.
    EXPECT_EQ(reading.value(QStringLiteral("focused_unit_id")), QJsonValue(QJsonValue::Null));

    // Unit 102 is linked only as a candidate, so checked links alone would drop it. It still
    // appears once, as a page, because the reader has it on screen.
    ChatResearch checked = research({11, QStringLiteral("matn"), std::nullopt, {bookPage(102, 10)}, {}, true});
    EXPECT_EQ(ids(awaitTask(checked.initialEvidence()).value(QStringLiteral("evidence")).toArray()),
              (QStringList{QStringLiteral("matn-11"), QStringLiteral("unit-102-page-0"), QStringLiteral("matn-10"),
                           QStringLiteral("matn-12"), QStringLiteral("unit-100-passage-11-0"), QStringLiteral("unit-101-passage-11-0")}));
}

// Eleven pages of 6000 characters fill most of the cap; the twelfth is left
// out, and the shorter items after it still go in.
TEST_F(ChatResearchTest, TheCapSkipsWhatDoesNotFitAndGoesOn)
{
    // Twelve pages would add 72000 characters and eleven add 66000. Their ids are 901 to 912, so
    // the one left out is 912.
    QList<Commentary> pages;
    for (qint64 id = 1; id <= 12; ++id)
        pages.append(bookPage(900 + id, 6000));
    ChatResearch r = research({11, QStringLiteral("lumask"), std::nullopt, pages, {}, false});
    const QJsonObject reading = awaitTask(r.initialEvidence());
    const QStringList kept = ids(reading.value(QStringLiteral("evidence")).toArray());
    EXPECT_EQ(reading.value(QStringLiteral("limited")), QJsonValue(true));
    EXPECT_TRUE(kept.contains(QStringLiteral("unit-911-page-0")));
    EXPECT_FALSE(kept.contains(QStringLiteral("unit-912-page-0")));
    EXPECT_TRUE(kept.contains(QStringLiteral("matn-12")));
    EXPECT_TRUE(kept.contains(QStringLiteral("unit-102-passage-11-0")));
    EXPECT_LE(r.characters(), ChatResearch::initialCap);
    EXPECT_EQ(r.characters(), heldCharacters(r));
}

TEST_F(ChatResearchTest, InitialEvidenceComesFirstAndEarlierEvidenceOnlyAsFarAsItFits)
{
    ChatResearch r = research();
    ChatEvidence stale = item(QStringLiteral("matn-11"), 5);
    // The two items take 99505 of the 100000 characters. The open passage and its neighbours alone
    // need more than the 500 that the long item would leave, so it has to give way.
    r.remember({stale, item(QStringLiteral("unit-7-page-0"), 99500)});
    awaitTask(r.initialEvidence());
    // The library's text replaces the five-character item held earlier under the same id.
    EXPECT_EQ(r.evidenceMap().value(QStringLiteral("matn-11")).text, ChatFixtureLibrary::passage11Text());
    EXPECT_FALSE(r.evidenceMap().contains(QStringLiteral("unit-7-page-0")));

    ChatResearch small = research();
    small.remember({item(QStringLiteral("unit-7-page-0"), 50)});
    awaitTask(small.initialEvidence());
    EXPECT_TRUE(small.evidenceMap().contains(QStringLiteral("unit-7-page-0")));
    // The total after the refill, earlier items included, is what is held.
    EXPECT_EQ(r.characters(), heldCharacters(r));
    EXPECT_EQ(small.characters(), heldCharacters(small));
}

TEST_F(ChatResearchTest, AnUnknownPassageIsReported)
{
    ChatResearch r = research({9999});
    try {
        awaitTask(r.initialEvidence());
        // Without this the test would pass if no exception came at all.
        ADD_FAILURE() << "no error";
    } catch (const StudyChatError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Reading passage not found."));
    }
}

TEST(ChatResearchWithoutMatnSource, CitesMatnUnderTheEditionsBookTitle)
{
    // Built here and not through the fixture class, whose library has the "matn" source. Only the
    // row in sources is absent; the passages are still there, so the title has to come from the
    // edition.
    FixtureLibrary fixture{ChatFixtureLibrary::sql(false)};
    ChatResearch r(std::make_shared<ActorStudyLibrary>(fixture.open()), {11}, SorvikEdition::talvera(), std::make_shared<ChatStop>());
    awaitTask(r.initialEvidence());
    EXPECT_EQ(r.evidenceMap().value(QStringLiteral("matn-11")).title, SorvikEdition::talvera().bookTitle);
}

} // namespace
