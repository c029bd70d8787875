/*
 * Checks how passages and commentary units become ChatEvidence and how evidence is written for
 * storage and for the model. A passage is taken whole, while a commentary text is cut into chunks
 * whose start comes from an offset or from a query match, and whose nextOffset says where to
 * continue. Small builders supply one fixed passage and one unit with a variable text, so each
 * expectation can be traced to its input. The remaining tests cover reading the JSON form back and
 * the payload that replaces the text with numbered quotations.
 */
#include "chat/ChatEvidence.h"
#include "chat/ChatJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

Passage passage()
{
    Passage p;
    p.id = 2580;
    p.chapterID = 7;
    p.chapterTitle = QStringLiteral("كتاب الطهارة");
    p.position = 45;
    p.text = QStringLiteral("والماءُ المطلقُ طهورٌ");
    p.volume = 1;
    p.page = 23;
    p.editorialNote = QStringLiteral("تصحيح");
    p.citationSourceID = QStringLiteral("quenor");
    return p;
}

// The last two arguments decide what is read and how it is identified: a checked excerpt can stand
// in for the text, and a book page takes the page form even when a passage is given.
Commentary unit(const QString& text, const QString& excerpt = QString(), bool bookPage = false)
{
    Commentary u;
    u.id = 77;
    u.sourceID = QStringLiteral("lumask");
    u.title = QStringLiteral("شرح لوماسك");
    u.volume = 3;
    u.page = 145;
    u.text = text;
    u.evidence = QStringLiteral("قوله");
    u.method = QStringLiteral("same-printed-page");
    u.status = QStringLiteral("reviewed");
    u.reviewNote = QStringLiteral("حسن");
    u.sourceExcerpt = excerpt;
    u.isBookPage = bookPage;
    return u;
}

TEST(ChatEvidence, MatnEvidenceIsTheWholePassage)
{
    const ChatEvidence e = ChatEvidence::matn(passage(), QStringLiteral("متن تالفيرا"));
    EXPECT_EQ(e.id, QStringLiteral("matn-2580"));
    // Taken from the passage's citationSourceID.
    EXPECT_EQ(e.sourceID, QStringLiteral("quenor"));
    EXPECT_EQ(e.passageID, 2580);
    EXPECT_EQ(e.unitID, std::nullopt);
    EXPECT_EQ(e.position, 45);
    EXPECT_EQ(e.chapterID, 7);
    EXPECT_EQ(e.text, passage().text);
    EXPECT_EQ(e.relationship, QStringLiteral("Main text"));
    EXPECT_EQ(e.editorialNote, QStringLiteral("تصحيح"));
    EXPECT_EQ(e.offset, 0);
    // No next offset means that nothing is left to read.
    EXPECT_EQ(e.nextOffset, std::nullopt);
    EXPECT_EQ(e.citation(), QStringLiteral("متن تالفيرا 1:23"));
}

// One call of commentary() and what it must return. start is the offset really used, which can
// differ from the one asked for; length is in characters.
struct ChunkCase {
    const char* name;
    Commentary unit;
    std::optional<qint64> passageID;
    qint64 offset;
    std::optional<QString> query;
    QString id;
    qint64 start;
    qint64 length;
    std::optional<qint64> nextOffset;
};

void PrintTo(const ChunkCase& c, std::ostream* out) { *out << c.name; }

class CommentaryChunk : public ::testing::TestWithParam<ChunkCase> {};

// Offsets and lengths are characters: a voweled letter is one.
const QString voweledBi = QStringLiteral("بِ");
// 7000 characters but 14000 UTF-16 units, since each letter carries a separate vowel sign.
// Counting units instead would give other offsets and could cut a letter from its sign.
const QString longText = voweledBi.repeated(7000);
// The match begins at character 1200, far enough in for a full 500 characters of context, and it
// has vowel signs that the query lacks.
const QString matchAt1200 = voweledBi.repeated(1200) + QStringLiteral("الْمَاءُ المطلق") + voweledBi.repeated(100);
// Only 300 characters stand before this match, fewer than the context asked for.
const QString matchAt300 = voweledBi.repeated(300) + QStringLiteral("الماء") + voweledBi.repeated(100);

TEST_P(CommentaryChunk, StartsWhereAskedOrBeforeTheMatchAndSaysWhereToGoOn)
{
    const ChunkCase& c = GetParam();
    const ChatEvidence e = ChatEvidence::commentary(c.unit, c.passageID, c.offset, c.query);
    EXPECT_EQ(e.id, c.id);
    EXPECT_EQ(e.offset, c.start);
    // size() counts UTF-16 units, two for each repeated letter here, so 6000 characters are 12000
    // units.
    EXPECT_EQ(e.text.size(), c.length * voweledBi.size());
    EXPECT_EQ(e.nextOffset, c.nextOffset);
    EXPECT_EQ(e.unitID, 77);
    EXPECT_EQ(e.passageID, c.passageID);
    EXPECT_EQ(e.position, std::nullopt);
}

// A chunk holds at most 6000 characters. Of 7000, the first chunk ends at 6000 and the second has
// the remaining 1000 and no next offset; starting at 10 leads to 6010. The id is built from the
// start really used: -5 gives 0, and 9000 is held at 7000, where the text is empty. The book page
// ignores both its passage and its short excerpt, which is why 6000 characters of the full text
// come back.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommentaryChunk,
    ::testing::Values(
        ChunkCase{"negativeOffsetStartsAtZero", unit(longText), 2580, -5, std::nullopt, "unit-77-passage-2580-0", 0, 6000, 6000},
        ChunkCase{"secondChunk", unit(longText), 2580, 6000, std::nullopt, "unit-77-passage-2580-6000", 6000, 1000, std::nullopt},
        ChunkCase{"offsetPastTheEndIsClamped", unit(longText), std::nullopt, 9000, std::nullopt, "unit-77-page-7000", 7000, 0, std::nullopt},
        ChunkCase{"bookPageHasThePageForm", unit(longText, QStringLiteral("مقتطف"), true), 2580, 0, std::nullopt, "unit-77-page-0", 0, 6000, 6000},
        ChunkCase{"queryNotFoundKeepsTheOffset", unit(longText), 2580, 10, QStringLiteral("الصلاة"), "unit-77-passage-2580-10", 10, 6000, 6010}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChatEvidence, AQueryMatchStartsTheChunk500CharactersBeforeIt)
{
    // The match replaces the requested offset 40: 300 - 500 is below zero, so the chunk starts at
    // 0.
    const ChatEvidence near = ChatEvidence::commentary(unit(matchAt300), std::nullopt, 40, QStringLiteral("الماء"));
    EXPECT_EQ(near.offset, 0);
    EXPECT_EQ(near.id, QStringLiteral("unit-77-page-0"));
    // The text carries vowel signs the query lacks.
    const ChatEvidence far = ChatEvidence::commentary(unit(matchAt1200), std::nullopt, 0, QStringLiteral("الماء المطلق"));
    // 1200 - 500 = 700. A little over 600 characters are left from there, less than a full chunk,
    // so there is no next offset.
    EXPECT_EQ(far.offset, 700);
    EXPECT_TRUE(far.text.startsWith(voweledBi.repeated(500) + QStringLiteral("الْمَاءُ")));
    EXPECT_EQ(far.nextOffset, std::nullopt);
    // Only the marks are ignored: a query in another letter case is not there.
    const QString latin = voweledBi.repeated(1200) + QStringLiteral("Imam Malik") + voweledBi.repeated(100);
    // Without a match the requested offset 40 stands; the exact spelling on the next line moves
    // the start to 700.
    EXPECT_EQ(ChatEvidence::commentary(unit(latin), std::nullopt, 40, QStringLiteral("imam malik")).offset, 40);
    EXPECT_EQ(ChatEvidence::commentary(unit(latin), std::nullopt, 40, QStringLiteral("Imam Malik")).offset, 700);
}

TEST(ChatEvidence, ALinkedUnitReadsItsCheckedExcerptElseItsText)
{
    // Passage 9 makes this a linked unit, so the excerpt is read and the review note comes along.
    const ChatEvidence excerpt = ChatEvidence::commentary(unit(QStringLiteral("النص كله"), QStringLiteral("المقتطف")), 9, 0, std::nullopt);
    EXPECT_EQ(excerpt.text, QStringLiteral("المقتطف"));
    EXPECT_EQ(excerpt.relationship, QStringLiteral("Reviewed link"));
    EXPECT_EQ(excerpt.editorialNote, QStringLiteral("حسن"));

    const ChatEvidence whole = ChatEvidence::commentary(unit(QStringLiteral("النص كله")), 9, 0, std::nullopt);
    EXPECT_EQ(whole.text, QStringLiteral("النص كله"));
    EXPECT_EQ(whole.id, QStringLiteral("unit-77-passage-9-0"));
    EXPECT_EQ(whole.relationship, QStringLiteral("Reviewed link"));

    // The same unit without a passage: the excerpt is passed over for the full text, and the
    // review note is left out because no link is claimed.
    const ChatEvidence page = ChatEvidence::commentary(unit(QStringLiteral("النص كله"), QStringLiteral("المقتطف")), std::nullopt, 0, std::nullopt);
    EXPECT_EQ(page.text, QStringLiteral("النص كله"));
    EXPECT_EQ(page.relationship, QStringLiteral("Full book page; no synchronized correspondence asserted"));
    EXPECT_EQ(page.editorialNote, QString());
    EXPECT_EQ(page.citation(), QStringLiteral("شرح لوماسك 3:145"));
}

TEST(ChatEvidence, JsonFormLeavesOutAbsentOptionalsAndReadsBack)
{
    const ChatEvidence matn = ChatEvidence::matn(passage(), QStringLiteral("متن"));
    const QJsonObject json = matn.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("unitID")));
    EXPECT_FALSE(json.contains(QStringLiteral("nextOffset")));
    EXPECT_EQ(json.value(QStringLiteral("passageID")).toInteger(), 2580);
    // The exact count catches an absent value that is written as null instead of being left out.
    EXPECT_EQ(json.size(), 12);
    EXPECT_EQ(ChatEvidence::fromJson(json), matn);

    // An explicit null reads the same as a missing key, but only optional fields may be missing,
    // as the loop below shows.
    QJsonObject nulls = json;
    nulls.insert(QStringLiteral("unitID"), QJsonValue::Null);
    EXPECT_EQ(ChatEvidence::fromJson(nulls), matn);
    for (const char* key : {"id", "volume", "offset", "text", "editorialNote"}) {
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_EQ(ChatEvidence::fromJson(missing), std::nullopt) << key;
    }
    // A number written as text is refused and not converted.
    QJsonObject wrongType = json;
    wrongType.insert(QStringLiteral("page"), QStringLiteral("23"));
    EXPECT_EQ(ChatEvidence::fromJson(wrongType), std::nullopt);

    // The opposite mix of optionals: unitID and nextOffset are set here, position is not.
    const ChatEvidence chunk = ChatEvidence::commentary(unit(longText), 1, 0, std::nullopt);
    EXPECT_EQ(ChatEvidence::fromJson(chunk.toJson()), chunk);
}

TEST(ChatJson, PayloadShowsQuotationsInsteadOfTextAndWritesSortedCompactJson)
{
    ChatEvidence e = ChatEvidence::matn(passage(), QStringLiteral("متن"));
    // The comma is character 180 and ends quotation 0; the space after it is dropped, and the rest
    // becomes quotation 1.
    e.text = QStringLiteral("ا").repeated(179) + QStringLiteral("، قال: \"نعم\"");
    const QJsonArray payload = ChatJson::evidencePayload({e});
    ASSERT_EQ(payload.size(), 1);
    const QJsonObject item = payload.first().toObject();
    EXPECT_FALSE(item.contains(QStringLiteral("text")));
    // The model sees these index numbers and cites by them, so they must count from 0 in the order
    // of the text.
    EXPECT_EQ(item.value(QStringLiteral("quotations")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("index"), 0}, {QStringLiteral("text"), QStringLiteral("ا").repeated(179) + QStringLiteral("،")}},
                          QJsonObject{{QStringLiteral("index"), 1}, {QStringLiteral("text"), QStringLiteral("قال: \"نعم\"")}}}));

    // Both objects are filled in reverse order, so the sorted output cannot come from the order of
    // insertion. The inner quotation mark is escaped, while the Arabic letter is written as it is.
    const QJsonObject value{{QStringLiteral("b"), QJsonArray{1, true, QJsonValue::Null}},
                            {QStringLiteral("a"), QJsonObject{{QStringLiteral("z"), QStringLiteral("ق\"")}, {QStringLiteral("m"), 2}}}};
    EXPECT_EQ(ChatJson::jsonString(value), QStringLiteral("{\"a\":{\"m\":2,\"z\":\"ق\\\"\"},\"b\":[1,true,null]}"));
    EXPECT_EQ(ChatJson::jsonString(QJsonArray{}), QStringLiteral("[]"));
}

} // namespace
