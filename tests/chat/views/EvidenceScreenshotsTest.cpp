/*
 * Takes pictures of the evidence sheet and measures their pixels: the quote must lie on its paper
 * colour, and both Arabic texts must end at the right edge. The function that builds each sheet
 * also notes where its card and labels lie. Entry `i` of that list is used for picture `i`, so the
 * sheets must be built once for each picture and in the same order.
 */
#include "chat/ChatEvidence.h"
#include "chat/views/ChatEvidenceView.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"
#include "views/ArabicLabel.h"
#include "views/ViewStore.h"

#include <QList>
#include <QRect>

namespace {

ChatEvidence linkedExcerpt()
{
    Commentary unit;
    unit.id = 101;
    unit.sourceID = QStringLiteral("quenor");
    unit.title = QStringLiteral("شرح كوينور");
    unit.volume = 1;
    unit.page = 30;
    unit.status = QStringLiteral("reviewed");
    // The sentence is repeated to make the excerpt long enough to wrap over several lines, unlike
    // the quote.
    unit.text = QStringLiteral(
        "قوله والماء المطلق أي الباقي على أصل خلقته من غير أن يخالطه ما يسلبه اسم الماء، فهو طهور في نفسه مطهر "
        "لغيره، وهذا قول الجمهور من أهل العلم. ")
                    .repeated(3);
    ChatEvidence evidence = ChatEvidence::commentary(unit, 11, 0, std::nullopt);
    evidence.relationship = QStringLiteral("Reviewed link");
    // The note and the further offset bring out the sheet's two optional labels, so the pictures
    // show it at its fullest.
    evidence.editorialNote = QStringLiteral("زيادة من نسخة");
    evidence.nextOffset = 6000;
    return evidence;
}

// Where the quote sits in a sheet, read before the shot is taken.
struct QuoteGeometry {
    // All three are in the sheet's own coordinates and must be scaled before they are used on a
    // picture.
    QRect card;
    QRect quote;
    QRect excerpt;
};

} // namespace

TEST_F(ViewStoreTest, EvidenceSheetScreenshots)
{
    const ChatEvidence evidence = linkedExcerpt();
    QList<QuoteGeometry> geometry;
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("chat/evidence"), [&] {
        auto sheet = std::make_unique<ChatEvidenceView>(*store, evidence, QStringLiteral("الماء المطلق طهور"));
        sheet->setAttribute(Qt::WA_DontShowOnScreen);
        sheet->resize(620, 600);
        sheet->show();
        // The layout has to be finished before the rectangles are read. They are copied here
        // because the sheet itself is handed over below.
        settle();
        geometry.append({QRect(sheet->quoteCard()->mapTo(sheet.get(), QPoint()), sheet->quoteCard()->size()),
                         QRect(sheet->quoteLabel()->mapTo(sheet.get(), QPoint()), sheet->quoteLabel()->size()),
                         QRect(sheet->excerptLabel()->mapTo(sheet.get(), QPoint()), sheet->excerptLabel()->size())});
        return std::unique_ptr<QWidget>(std::move(sheet));
    }, QSize(620, 600));

    ASSERT_EQ(shots.size(), 4);
    for (qsizetype i = 0; i < shots.size(); ++i) {
        const Screenshot& shot = shots[i];
        const QuoteGeometry& where = geometry[i];
        SCOPED_TRACE(shot.suffix().toStdString());
        const qreal scale = shot.image.devicePixelRatio();
        // Turns sheet coordinates into picture pixels. At a ratio of 2, a label at (16, 40) sized
        // 300 by 80 becomes (32, 80) sized 600 by 160.
        const auto scaled = [scale](const QRect& rect) {
            return QRect(qRound(rect.x() * scale), qRound(rect.y() * scale), qRound(rect.width() * scale),
                         qRound(rect.height() * scale));
        };
        // The quote lies on the matn paper, inside its padding.
        const QRect card = scaled(where.card);
        // The sample is taken just inside the card's left edge at mid-height, away from the quote,
        // which is set at the right.
        const QColor paper = pixelAt(shot.image, QPoint(card.left() + 6, card.center().y()));
        EXPECT_EQ(paper, QColor(shot.dark ? 0x2A2418 : 0xFBF4E6)) << paper.name().toStdString();

        // Both Arabic labels sit at the right edge in either language: their
        // ink ends near the right and leaves the left of a short line empty.
        const QRect quote = scaled(where.quote);
        // The paper colour just read is the background, and what differs from it inside the label
        // counts as ink.
        const auto quoteInk = inkColumns(shot.image, quote, paper);
        ASSERT_TRUE(quoteInk) << "no quote drawn";
        const auto [quoteLeft, quoteRight] = *quoteInk;
        EXPECT_LE(quote.right() - quoteRight, 6 * scale);
        EXPECT_GT(quoteLeft - quote.left(), quote.width() / 2);

        const QRect excerpt = scaled(where.excerpt);
        // The excerpt lies outside the card, so its background is read from the label's own
        // corner, which suits both light and dark pictures.
        const QColor window = pixelAt(shot.image, QPoint(excerpt.left() + 1, excerpt.top() + 1));
        const auto excerptInk = inkColumns(shot.image, excerpt, window);
        ASSERT_TRUE(excerptInk) << "no excerpt drawn";
        const auto [excerptLeft, excerptRight] = *excerptInk;
        // Only the right edge is checked, because full lines of the excerpt also reach the left.
        EXPECT_LE(excerpt.right() - excerptRight, 6 * scale);
    }
}
