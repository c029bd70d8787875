/*
 * Tests the library tools that a model calls by name with JSON arguments, through
 * ChatResearch::execute. The fixture turns each outcome into plain text, either the result or a
 * prefixed error message, so that whole tables of calls can be compared as strings. Other helpers
 * parse a result and pick out the evidence ids. The tests go through argument checks, search, page
 * and area reading, the chapter list and the character budgets. A research keeps what its tools
 * return, so tests that depend on earlier calls pass the same object along, and the others get a
 * new one for each call.
 */
#include "ChatFixtureLibrary.h"

#include "chat/ChatJson.h"
#include "chat/ChatResearch.h"
#include "chat/StudyChatError.h"
#include "support/AwaitTask.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class ChatToolsTest : public ::testing::Test {
protected:
    // Passage 11 is open, with no focused unit and no pages on screen, so whatever evidence
    // appears comes from the tool call itself. All researches of one test share the stop token.
    ChatResearch research(bool checkedOnly = false)
    {
        return ChatResearch(library, {ChatFixtureLibrary::openPassage, QStringLiteral("matn"), std::nullopt, {}, {}, checkedOnly},
                            SorvikEdition::talvera(), stop);
    }

    // The tool's result, or what it failed with: "error: <message>" for the
    // tools' own messages, "json: ..." for arguments that are no JSON.
    std::string run(ChatResearch& r, const QString& name, const QString& arguments)
    {
        // Only the two kinds of error that belong to a tool call become text. Any other exception
        // leaves this function and fails the test.
        try {
            return awaitTask(r.execute(name, arguments)).toStdString();
        } catch (const StudyChatError& error) {
            return "error: " + error.description().toStdString();
        } catch (const JsonReadError& error) {
            return "json: " + error.description().toStdString();
        }
    }

    std::string run(const QString& name, const QString& arguments)
    {
        // A new research for each call, so nothing held from an earlier call can use up the
        // budget.
        ChatResearch r = research();
        return run(r, name, arguments);
    }

    // The result object of an evidence tool.
    QJsonObject result(ChatResearch& r, const QString& name, const QString& arguments)
    {
        // If the tool failed, the text is no JSON object: the check below reports that text, and
        // the caller gets an empty object to go on with.
        const std::string text = run(r, name, arguments);
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
        EXPECT_TRUE(document.isObject()) << text;
        return document.object();
    }

    // The ids in the order the tool returned them. A failed call is reported by result() and gives
    // an empty list.
    QStringList ids(ChatResearch& r, const QString& name, const QString& arguments)
    {
        QStringList found;
        for (const QJsonValue& e : result(r, name, arguments).value(QStringLiteral("evidence")).toArray())
            found.append(e.toObject().value(QStringLiteral("id")).toString());
        return found;
    }

    QStringList ids(const QString& name, const QString& arguments)
    {
        ChatResearch r = research();
        return ids(r, name, arguments);
    }

    // The library is opened from this member, so the declaration order matters, for construction
    // as well as for closing.
    FixtureLibrary fixture{ChatFixtureLibrary::sql()};
    std::shared_ptr<StudyLibrary> library = std::make_shared<ActorStudyLibrary>(fixture.open());
    // Shared by every research of the test: stopping it stops those made before and those made
    // after.
    ChatStopToken stop = std::make_shared<ChatStop>();
};

struct ArgumentCase {
    const char* tool;
    const char* arguments;
    const char* outcome; // a message, or "ok" for a result
};

// Every check in the order the tools make them: the first failing one decides.
TEST_F(ChatToolsTest, ChecksEveryArgumentWithItsMessage)
{
    // Some rows fail on two counts to fix the order. A non-object is reported before an unknown
    // tool, an unknown source before a bad chapter_id, and a page of the wrong type before a
    // negative volume. For an optional number null means absent, while a required one is then
    // missing. 4.0 passes as a whole number, but 2.5, true and "4" do not. The largest chapter_id
    // accepted is 999999. A source_id that is no string is passed over by search_library, but
    // read_page requires one.
    const ArgumentCase cases[] = {
        {"list_chapters", "[]", "Invalid tool arguments."},
        {"search_library", "[{\"query\":\"الماء\"}]", "Invalid tool arguments."},
        {"delete_library", "{}", "Unknown read-only library tool."},
        {"delete_library", "[1]", "Invalid tool arguments."},
        {"list_chapters", "{\"x\":1}", "ok"},
        {"search_library", "{\"scope\":\"both\"}", "Invalid query."},
        {"search_library", "{\"query\":null,\"scope\":\"both\"}", "Invalid query."},
        {"search_library", "{\"query\":7,\"scope\":\"both\"}", "Invalid query."},
        {"search_library", "{\"query\":\"الماء\"}", "Invalid scope."},
        {"search_library", "{\"query\":\"؟! ...\",\"scope\":\"both\"}", "Use a nonempty Arabic query and a valid scope."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"all\"}", "Use a nonempty Arabic query and a valid scope."},
        {"search_library", "{\"query\":\"water\",\"scope\":\"both\"}", "ok"},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"source_id\":\"x\",\"chapter_id\":\"y\"}", "Unknown source_id."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"source_id\":\"dictionary\"}", "Unknown source_id."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"source_id\":null}", "ok"},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"source_id\":5}", "ok"},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":4.0}", "ok"},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":null}", "ok"},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":true}", "Invalid chapter_id."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":2.5}", "Invalid chapter_id."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":\"4\"}", "Invalid chapter_id."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":[4]}", "Invalid chapter_id."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":999999}", "ok"},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":1000000}", "Invalid chapter_id."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":-1000000}", "Invalid chapter_id."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":1e300}", "Invalid chapter_id."},
        // The one integer whose magnitude no integer holds.
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":-9223372036854775808}", "Invalid chapter_id."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"start_position\":-5}", "ok"},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"start_position\":10,\"end_position\":9}",
         "start_position must not exceed end_position."},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"start_position\":9,\"end_position\":9}", "ok"},
        {"search_library", "{\"query\":\"الماء\",\"scope\":\"both\",\"start_position\":true,\"end_position\":9}", "Invalid start_position."},
        {"read_page", "{\"volume\":1,\"page\":5,\"offset\":0}", "Invalid source_id."},
        {"read_page", "{\"source_id\":\"nowhere\",\"page\":5,\"offset\":0}", "Unknown source_id."},
        {"read_page", "{\"source_id\":\"dictionary\",\"volume\":1,\"page\":5,\"offset\":0}", "Unknown source_id."},
        {"read_page", "{\"source_id\":\"matn\",\"page\":5,\"offset\":0}", "Missing volume."},
        {"read_page", "{\"source_id\":\"matn\",\"volume\":null,\"page\":5,\"offset\":0}", "Missing volume."},
        {"read_page", "{\"source_id\":\"matn\",\"volume\":1,\"page\":5}", "Missing offset."},
        {"read_page", "{\"source_id\":\"matn\",\"volume\":1,\"page\":5,\"offset\":-1}", "Page values and offset must be nonnegative."},
        {"read_page", "{\"source_id\":\"matn\",\"volume\":-1,\"page\":\"5\",\"offset\":0}", "Invalid page."},
        {"read_area", "{\"before\":0,\"after\":0}", "Missing passage_id."},
        {"read_area", "{\"passage_id\":11,\"before\":3,\"after\":0}", "Unknown passage or area wider than 2 units on either side."},
        {"read_area", "{\"passage_id\":11,\"before\":0,\"after\":-1}", "Unknown passage or area wider than 2 units on either side."},
        {"read_area", "{\"passage_id\":9999,\"before\":0,\"after\":0}", "Unknown passage or area wider than 2 units on either side."},
        {"read_area", "{\"passage_id\":11.5,\"before\":0,\"after\":0}", "Invalid passage_id."},
    };
    for (const ArgumentCase& c : cases) {
        // Every row gets its own research, so the rows do not depend on their order in the table.
        const std::string outcome = run(QString::fromUtf8(c.tool), QString::fromUtf8(c.arguments));
        // "ok" asks only that no tool message came back. It does not look at the content, since
        // list_chapters answers with an array and a search may find nothing.
        if (std::string(c.outcome) == "ok")
            EXPECT_EQ(outcome.rfind("error: ", 0), std::string::npos) << c.tool << " " << c.arguments << " -> " << outcome;
        else
            EXPECT_EQ(outcome, std::string("error: ") + c.outcome) << c.tool << " " << c.arguments;
    }
}

TEST_F(ChatToolsTest, MeasuresArgumentsInBytesAndStringsInCharacters)
{
    // Arabic letters are two bytes each in UTF-8.
    const auto arguments = [](qsizetype latin, qsizetype arabic) {
        // The fixed parts of the text take 27 bytes, so arguments(1, 3986) is 27 + 1 + 2 * 3986 =
        // 8000 bytes long.
        return QStringLiteral("{\"query\":\"") + QStringLiteral("a").repeated(latin) + QStringLiteral("م").repeated(arabic)
            + QStringLiteral("\",\"scope\":\"both\"}");
    };
    // An assertion, because the next two checks mean something only if this text lies exactly on
    // the limit.
    ASSERT_EQ(arguments(1, 3986).toUtf8().size(), 8000);
    // 8000 bytes still pass the size check, so the query is read and then refused for its 3987
    // characters.
    EXPECT_EQ(run(QStringLiteral("search_library"), arguments(1, 3986)), "error: Invalid query.");
    // One byte more and the arguments are refused before the query is looked at.
    EXPECT_EQ(run(QStringLiteral("search_library"), arguments(2, 3986)), "error: Invalid tool arguments.");
    // 500 voweled letters are 500 characters.
    EXPECT_NE(run(QStringLiteral("search_library"), arguments(0, 0).replace(QStringLiteral("\"query\":\"\""),
                                                                               QStringLiteral("\"query\":\"") + QStringLiteral("مَ").repeated(500) + QLatin1Char('"'))).rfind("error", 0),
              0u);
}

// What Qt's JSON reader makes of text a model may send, pinned so that a change shows.
TEST_F(ChatToolsTest, MalformedArgumentsReportTheReadersMessage)
{
    // Searching backwards from position 0 tests whether the text starts with the prefix. The
    // wording after it is left open here.
    EXPECT_EQ(run(QStringLiteral("list_chapters"), QStringLiteral("{\"x\":")).rfind("json: ", 0), 0u);
    EXPECT_EQ(run(QStringLiteral("list_chapters"), QString()).rfind("json: ", 0), 0u);
    // Qt reads no bare value at the top: a text is malformed, not a non-object.
    EXPECT_EQ(run(QStringLiteral("read_page"), QStringLiteral("\"text\"")).rfind("json: ", 0), 0u);
    // A number past what a double holds is malformed to Qt, not infinite.
    EXPECT_EQ(run(QStringLiteral("search_library"), QStringLiteral("{\"query\":\"الماء\",\"scope\":\"both\",\"chapter_id\":1e999}")),
              "json: illegal number");
    // With a key given twice, Qt keeps the last value.
    EXPECT_EQ(run(QStringLiteral("search_library"), QStringLiteral("{\"query\":\"!!\",\"query\":\"المطلق طهور\",\"scope\":\"matn\"}")).rfind("error", 0),
              std::string::npos);
    // The same keys in the other order: now the query without letters comes last and decides.
    EXPECT_EQ(run(QStringLiteral("search_library"), QStringLiteral("{\"query\":\"المطلق طهور\",\"query\":\"!!\",\"scope\":\"matn\"}")),
              "error: Use a nonempty Arabic query and a valid scope.");
}

TEST_F(ChatToolsTest, AStoppedQuestionRunsNoTool)
{
    // The research made on the next line receives this token already stopped.
    stop->stop();
    ChatResearch r = research();
    // Calls execute() directly so that the type of the exception can be checked. These arguments
    // are valid, so the stop is the only reason to fail.
    EXPECT_THROW(awaitTask(r.execute(QStringLiteral("list_chapters"), QStringLiteral("{}"))), CancelledError);
}

struct RouteCase {
    const char* scope;
    // Put into the arguments as it stands, so a source name has to bring its own quotes and null
    // stays a real JSON null.
    const char* source; // JSON, "null" for none
    // The ids joined by single spaces, in the order of the result. An empty string stands for no
    // evidence.
    const char* expected;
};

TEST_F(ChatToolsTest, SearchesTheLayersTheScopeAndSourceAllow)
{
    // The phrase has no vowel signs, yet it matches the voweled clause in passages 10 to 12 and in
    // units 100 to 102 and 200 to 209. The commentary layer stops at eight units, so 205 to 209
    // are left out. With "both" that limit does not count the passages: 3 + 8 = 11 ids. A source
    // outside the scope gives an empty result and no error.
    const RouteCase cases[] = {
        {"matn", "null", "matn-10 matn-11 matn-12"},
        {"commentaries", "null", "unit-100-page-0 unit-101-page-0 unit-102-page-0 unit-200-page-0 unit-201-page-0 unit-202-page-0 unit-203-page-0 unit-204-page-0"},
        {"both", "null", "matn-10 matn-11 matn-12 unit-100-page-0 unit-101-page-0 unit-102-page-0 unit-200-page-0 unit-201-page-0 unit-202-page-0 unit-203-page-0 unit-204-page-0"},
        {"both", "\"matn\"", "matn-10 matn-11 matn-12"},
        {"both", "\"quenor\"", "unit-100-page-0 unit-101-page-0"},
        {"matn", "\"quenor\"", ""},
        {"commentaries", "\"matn\"", ""},
    };
    for (const RouteCase& c : cases) {
        const QString arguments = QStringLiteral("{\"query\":\"المطلق طهور\",\"scope\":\"%1\",\"source_id\":%2}")
                                      .arg(QString::fromUtf8(c.scope), QString::fromUtf8(c.source));
        EXPECT_EQ(ids(QStringLiteral("search_library"), arguments).join(QLatin1Char(' ')).toStdString(), c.expected)
            << c.scope << " " << c.source;
    }
    ChatResearch r = research();
    // Passage 10 has this word too but belongs to chapter 1, so the filter has to remove it for
    // passage 20 to come first.
    const QJsonObject found = result(r, QStringLiteral("search_library"), QStringLiteral("{\"query\":\"الصلاة\",\"scope\":\"both\",\"chapter_id\":2}"));
    EXPECT_EQ(found.keys(), (QStringList{QStringLiteral("evidence"), QStringLiteral("limited"), QStringLiteral("note")}));
    // True even though passage 20 is the only one in chapter 2 with this word, so for a search the
    // flag does not show that hits were dropped.
    EXPECT_EQ(found.value(QStringLiteral("limited")), QJsonValue(true));
    EXPECT_EQ(found.value(QStringLiteral("note")).toString(),
              QStringLiteral("Results are bounded excerpts. Empty results do not prove a passage is absent. Use nextOffset "
                             "with read_page for longer commentary pages; area filters depend on available links."));
    EXPECT_EQ(found.value(QStringLiteral("evidence")).toArray().first().toObject().value(QStringLiteral("id")).toString(),
              QStringLiteral("matn-20"));
    // What a tool returns is also kept in the research, where it can be looked up by id later.
    EXPECT_TRUE(r.evidenceMap().contains(QStringLiteral("matn-20")));
}

TEST_F(ChatToolsTest, ReadsPagesAndAreas)
{
    // The offset has no effect on "matn": both passages of the page come back, and their ids carry
    // no offset.
    EXPECT_EQ(ids(QStringLiteral("read_page"), QStringLiteral("{\"source_id\":\"matn\",\"volume\":1,\"page\":5,\"offset\":40}")),
              (QStringList{QStringLiteral("matn-10"), QStringLiteral("matn-11")}));
    QStringList eight;
    // The page holds ten units, 200 to 209, and only the first eight are returned.
    for (int id = 200; id < 208; ++id)
        eight.append(QStringLiteral("unit-%1-page-0").arg(id));
    EXPECT_EQ(ids(QStringLiteral("read_page"), QStringLiteral("{\"source_id\":\"lumask\",\"volume\":3,\"page\":40,\"offset\":0}")), eight);

    ChatResearch r = research();
    // A page is read in pieces of 6000 characters. This one covers 6000 to 12000, and since the
    // unit has 12613 the next offset is given.
    const QJsonArray chunk = result(r, QStringLiteral("read_page"), QStringLiteral("{\"source_id\":\"orvatt\",\"volume\":1,\"page\":50,\"offset\":6000}"))
                                 .value(QStringLiteral("evidence")).toArray();
    ASSERT_EQ(chunk.size(), 1);
    EXPECT_EQ(chunk.first().toObject().value(QStringLiteral("nextOffset")).toInteger(), 12000);
    // An offset past the end is moved back to the end, as the 12613 in the id shows. What remains
    // is empty, so there is nothing to quote and no next offset.
    const QJsonObject past = result(r, QStringLiteral("read_page"), QStringLiteral("{\"source_id\":\"orvatt\",\"volume\":1,\"page\":50,\"offset\":20000}"))
                                 .value(QStringLiteral("evidence")).toArray().first().toObject();
    EXPECT_EQ(past.value(QStringLiteral("id")).toString(), QStringLiteral("unit-104-page-12613"));
    EXPECT_FALSE(past.contains(QStringLiteral("nextOffset")));
    EXPECT_EQ(past.value(QStringLiteral("quotations")).toArray(), QJsonArray());

    ChatResearch area = research();
    // The legacy id 500 leads to passage 11, and one passage on each side is added. Each passage
    // is followed directly by its own linked units, so unit 104 comes after passage 12. Passage 10
    // has no links, and the rejected unit 103 does not appear.
    const QJsonObject around = result(area, QStringLiteral("read_area"), QStringLiteral("{\"passage_id\":500,\"before\":1,\"after\":1}"));
    QStringList found;
    for (const QJsonValue& e : around.value(QStringLiteral("evidence")).toArray())
        found.append(e.toObject().value(QStringLiteral("id")).toString());
    EXPECT_EQ(found, (QStringList{QStringLiteral("matn-10"), QStringLiteral("matn-11"), QStringLiteral("unit-100-passage-11-0"),
                                  QStringLiteral("unit-101-passage-11-0"), QStringLiteral("unit-102-passage-11-0"),
                                  QStringLiteral("matn-12"), QStringLiteral("unit-104-passage-12-0")}));
    EXPECT_EQ(around.value(QStringLiteral("limited")), QJsonValue(false));

    // With checked links only, the candidate link to unit 102 is no longer followed.
    ChatResearch checked = research(true);
    EXPECT_FALSE(ids(checked, QStringLiteral("read_area"), QStringLiteral("{\"passage_id\":11,\"before\":0,\"after\":0}"))
                     .contains(QStringLiteral("unit-102-passage-11-0")));
}

TEST_F(ChatToolsTest, ListsChaptersInReadingOrder)
{
    // The text is compared whole, which fixes the compact form and the alphabetical order of the
    // keys too. Each count is the number of passages in the chapter. The result is an array, so
    // the result() helper, which expects an object, cannot be used.
    EXPECT_EQ(run(QStringLiteral("list_chapters"), QStringLiteral("{}")),
              "[{\"count\":3,\"id\":1,\"title\":\"كتاب الطهارة\"},{\"count\":3,\"id\":2,\"title\":\"كتاب الصلاة\"},"
              "{\"count\":3,\"id\":3,\"title\":\"كتاب البيوع\"}]");
}

TEST_F(ChatToolsTest, KeepsEachCallAndTheWholeResearchWithinTheirBudgets)
{
    // Two hits of 30000 characters: the second would pass 40000 for the call.
    ChatResearch r = research();
    const QJsonObject two = result(r, QStringLiteral("read_area"), QStringLiteral("{\"passage_id\":30,\"before\":0,\"after\":1}"));
    // 30000 + 30000 = 60000 characters, so only passage 30 is returned and the flag tells that
    // something was left out.
    EXPECT_EQ(two.value(QStringLiteral("evidence")).toArray().size(), 1);
    EXPECT_EQ(two.value(QStringLiteral("limited")), QJsonValue(true));
    // An item left out of the result is not kept in the research either.
    EXPECT_FALSE(r.evidenceMap().contains(QStringLiteral("matn-31")));

    // Passage 32 holds 2000 characters.
    const QString shufa = QStringLiteral("{\"query\":\"الشفعة\",\"scope\":\"matn\"}");
    ChatResearch full = research();
    ChatEvidence filler;
    filler.id = QStringLiteral("zz");
    filler.text = QStringLiteral("ب").repeated(99000);
    // 99000 held and 2000 found make 101000, over the 100000 for the whole research, so the search
    // returns nothing although the passage matches.
    full.remember({filler});
    EXPECT_EQ(ids(full, QStringLiteral("search_library"), shufa), QStringList());

    ChatResearch held = research();
    // The same item with less text, given to another research: 97000 + 2000 = 99000 fits.
    filler.text = QStringLiteral("ب").repeated(97000);
    held.remember({filler});
    EXPECT_EQ(ids(held, QStringLiteral("search_library"), shufa), QStringList{QStringLiteral("matn-32")});
    EXPECT_EQ(held.characters(), 99000);
    // Already held: only the call's own budget applies.
    EXPECT_EQ(ids(held, QStringLiteral("search_library"), shufa), QStringList{QStringLiteral("matn-32")});
    // The second search returned the passage again without counting its 2000 characters twice.
    EXPECT_EQ(held.characters(), 99000);
}

// Queries a model might send to break out of the phrase: each is a literal
// phrase or nothing, never a library error, and the file is left as it was.
TEST_F(ChatToolsTest, HostileQueriesStayLiteralPhrases)
{
    // Hashes the whole library file, so a change to any byte of it shows, not just a change to the
    // rows a query could read.
    const auto digest = [this] {
        QFile file(fixture.path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    // Between them the queries hold quotation marks, statement text and the operators of full-text
    // search, and one uses full-width quotation marks.
    const QString queries[] = {
        QStringLiteral("\" OR 1=1 --"), QStringLiteral("'); DROP TABLE units;--"), QStringLiteral("NEAR(قال الشيخ)"),
        QStringLiteral("قال*"), QStringLiteral("^قال"), QStringLiteral("a AND b"), QStringLiteral("\""),
        QStringLiteral("＂المطلق＂"), QStringLiteral("المطلق\" OR \"طهور"),
    };
    for (const QString& query : queries) {
        // Built by the JSON writer because several queries contain quotation marks. Pasted into a
        // string by hand they would end it early, and the call would fail as malformed JSON before
        // reaching the search.
        const QString arguments = ChatJson::jsonString(QJsonObject{{QStringLiteral("query"), query}, {QStringLiteral("scope"), QStringLiteral("both")}});
        const std::string outcome = run(QStringLiteral("search_library"), arguments);
        // Two outcomes are accepted: a result object, possibly without evidence, or the message
        // for a query with nothing to search for.
        EXPECT_TRUE(outcome.rfind("{", 0) == 0 || outcome == "error: Use a nonempty Arabic query and a valid scope.")
            << query.toStdString() << " -> " << outcome;
    }
    // The asterisk does not keep the word from being found: passage 11 begins with it and comes
    // first.
    EXPECT_EQ(ids(QStringLiteral("search_library"), QStringLiteral("{\"query\":\"قال*\",\"scope\":\"both\"}")).first(),
              QStringLiteral("matn-11"));
    // Taken after the last search, so that one is covered as well.
    EXPECT_EQ(digest(), before);
}

} // namespace
