#include "library/LibraryRecords.h"
#include "state/TextClusters.h"
#include "support/widgets/Screenshots.h"
#include "views/HitCaption.h"
#include "views/HitExcerpt.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A vowelled letter: one character, two code units, so a cut counted in code
// units lands in the wrong place.
const QString vowelled = QStringLiteral("بَ");

QString repeated(qsizetype characters) { return vowelled.repeated(characters); }

} // namespace

TEST(HitExcerptTest, CutsAroundTheFirstMatchInCharacters)
{
    struct Case {
        const char* name;
        qsizetype before;  // characters before the matched word
        QString word;      // as it stands in the text
        qsizetype after;
        QString query;
        qsizetype start;   // first character of the excerpt; -1: the query is not found
    };
    const QString word = QStringLiteral("قال");
    const QList<Case> cases{
        {"match in the first 70", 40, word, 500, word, 0},
        {"exactly 70 before", 70, word, 500, word, 0},
        {"71 before", 71, word, 500, word, 1},
        {"match at 500", 500, word, 500, word, 430},
        {"match near the end", 500, word, 10, word, 430},
        {"shorter than 340", 100, word, 20, word, 30},
        {"diacritics and hamza in the text", 500, QStringLiteral("أَقال"), 10, QStringLiteral("اقال"), 430},
        {"diacritics in the query", 500, word, 10, QStringLiteral("قَالَ"), 430},
        {"only after normalisation", 500, QStringLiteral("ٱلحمد"), 10, QStringLiteral("الحمد"), -1},
        {"no match", 500, word, 10, QStringLiteral("غير"), -1},
        {"empty query", 500, word, 10, QString(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = repeated(c.before) + c.word + repeated(c.after);
        const QString excerpt = hitExcerpt(text, c.query);
        const qsizetype start = std::max<qsizetype>(c.start, 0);
        const QString body = characterSlice(text, start, 340);
        EXPECT_EQ(excerpt, start > 0 ? QStringLiteral("… ") + body : body);
        EXPECT_EQ(characterCount(body), std::min<qsizetype>(340, characterCount(text) - start));
    }
}

TEST(HitExcerptTest, ShortTextIsWholeAndEmptyTextEmpty)
{
    EXPECT_EQ(hitExcerpt(QStringLiteral("قال الشيخ"), QStringLiteral("الشيخ")), QStringLiteral("قال الشيخ"));
    EXPECT_EQ(hitExcerpt(QString(), QStringLiteral("قال")), QString());
}

TEST(HitCaptionTest, ShowsPlacePlainAndTheTitleAsStored)
{
    BookHit hit;
    hit.unit.volume = 3;
    hit.unit.page = 1450;
    hit.unit.title = QStringLiteral("<b>شرح</b>");
    const std::unique_ptr<QWidget> row(hitCaption(hit));
    auto* place = row->findChild<QLabel*>(QStringLiteral("hitPlace"));
    auto* title = row->findChild<QLabel*>(QStringLiteral("hitTitle"));
    ASSERT_TRUE(place && title);
    EXPECT_EQ(place->text(), QStringLiteral("3:1450"));
    EXPECT_EQ(title->text(), hit.unit.title);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(place->textFormat(), Qt::PlainText);
    // Places line up from hit to hit: every digit, and the colon between
    // them, as wide as every other, as in a monospaced face.
    const QFontMetrics digits(place->font());
    for (QChar digit : QStringLiteral("023456789:"))
        EXPECT_EQ(digits.horizontalAdvance(digit), digits.horizontalAdvance(QLatin1Char('1'))) << digit.toLatin1();

    // The place stands at the leading edge and the title at the trailing one, mirrored in Arabic.
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("hit-caption"), [&] {
        return std::unique_ptr<QWidget>(hitCaption(hit));
    }, QSize(300, 24));
    for (const Screenshot& shot : shots) {
        SCOPED_TRACE(shot.suffix().toStdString());
        const QColor background = pixelAt(shot.image, {150, 12});
        auto inked = [&](int fromX, int toX) {
            for (int x = fromX; x < toX; ++x)
                for (int y = 0; y < shot.image.height(); ++y)
                    if (pixelAt(shot.image, {x, y}) != background)
                        return true;
            return false;
        };
        const bool arabic = shot.language == AppLanguage::arabic;
        EXPECT_TRUE(inked(arabic ? 250 : 0, arabic ? 300 : 50));
        EXPECT_TRUE(inked(arabic ? 0 : 250, arabic ? 50 : 300));
    }
}
