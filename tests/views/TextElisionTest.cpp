/*
 * Checks how text is shortened to a pixel width, both as returned strings and as drawn lines. The
 * first test runs an Arabic and a Latin title through several widths and both paragraph
 * directions, then lays each caption out again to compare where its kept text, ellipsis and
 * citation land. Positions matter because bidirectional reordering can put a character that is
 * late in the string on the left of the screen. The second test covers text that fits, an empty
 * title and a width with no room.
 */
#include "views/TextElision.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

const QString arabicTitle = QStringLiteral("شرح كوينور على متن تالفيرا");
const QString latinTitle = QStringLiteral("Sharh & Notes on the Talvera Matn");
const QChar ellipsis(0x2026);

// The text without the invisible marks that shaping and bidi need.
QString withoutMarks(QString text)
{
    // A zero-width joiner and the left-to-right and right-to-left marks have no ink, but they
    // would make a prefix comparison with the plain title fail.
    for (const char16_t mark : {u'\u200D', u'\u200E', u'\u200F'})
        text.remove(QChar(mark));
    return text;
}

// Where the characters [from, from + length) of a line of text are drawn, in
// a paragraph of the direction given.
class DrawnLine {
public:
    DrawnLine(const QString& text, const QFont& font, Qt::LayoutDirection direction) : m_layout(text, font)
    {
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        // The line refers to data held by m_layout, so it is usable only as long as that member
        // lives.
        m_line = m_layout.createLine();
        // The width is far more than any caption here needs. A right-to-left line may start at its
        // far edge, so only positions relative to each other mean anything.
        m_line.setLineWidth(10000);
        m_layout.endLayout();
    }

    // One logical range can be drawn as several glyph runs, so the result is the union of their
    // boxes. Uniting with the initial null rectangle returns the other one unchanged.
    QRectF span(qsizetype from, qsizetype length) const
    {
        QRectF covered;
        for (const QGlyphRun& run : m_line.glyphRuns(int(from), int(length)))
            covered = covered.united(run.boundingRect());
        return covered;
    }

private:
    QTextLayout m_layout;
    QTextLine m_line;
};

} // namespace

// A title cut to a width keeps its beginning and loses its end: the ellipsis
// stands at the left of an Arabic title and at the right of a Latin one, in a
// line of either direction; the citation after it stays whole, beyond it.
TEST(TextElision, TheTitleGivesWayAtItsOwnEndAndTheCitationNever)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const QString citation = QStringLiteral("12:345");
    for (const QString& title : {arabicTitle, latinTitle}) {
        const bool arabic = title == arabicTitle;
        const int whole = metrics.horizontalAdvance(title + QLatin1Char(' ') + citation);
        // The cases are: room to spare, slightly too narrow, half, little more than the citation,
        // and 10 pixels for everything.
        for (const int width : {whole + 10, whole - 20, whole / 2, metrics.horizontalAdvance(citation) + 30, 10}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                SCOPED_TRACE(testing::Message() << (arabic ? "arabic" : "latin") << " at " << width
                                                << (direction == Qt::RightToLeft ? " rtl" : " ltr"));
                const QString shown = TextElision::caption(title, citation, metrics, width);
                // This must hold before the citation's position is worked out from the end of the
                // string below.
                ASSERT_TRUE(shown.endsWith(QLatin1Char(' ') + citation));
                if (width >= whole) {
                    EXPECT_EQ(shown, title + QLatin1Char(' ') + citation);
                    continue;
                }
                const qsizetype cut = shown.indexOf(ellipsis);
                ASSERT_GE(cut, 0);
                EXPECT_TRUE(title.startsWith(withoutMarks(shown.left(cut)))) << "kept its beginning";
                // Below this width even the ellipsis and citation do not fit together, and the
                // caption may then be wider than asked, as the citation is not shortened.
                if (width >= metrics.horizontalAdvance(QStringLiteral("… ") + citation)) {
                    EXPECT_LE(metrics.horizontalAdvance(shown), width);
                }

                const DrawnLine line(shown, font, direction);
                const QRectF mark = line.span(cut, 1);
                const QRectF number = line.span(shown.size() - citation.size(), citation.size());
                // With cut at 0 no title text is left, so there is no kept part to compare.
                if (cut > 0) {
                    const QRectF kept = line.span(0, cut);
                    if (arabic) {
                        // One pixel of overlap is tolerated here and in the comparisons below,
                        // since glyph boxes may touch or round into each other.
                        EXPECT_LE(mark.right(), kept.left() + 1);
                    } else {
                        EXPECT_GE(mark.left(), kept.right() - 1);
                    }
                }
                if (arabic) {
                    EXPECT_LE(number.right(), mark.left() + 1);
                } else {
                    EXPECT_GE(number.left(), mark.right() - 1);
                }
            }
        }
    }
}

TEST(TextElision, ATextThatFitsIsLeftAsItIs)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    EXPECT_EQ(TextElision::atEnd(arabicTitle, metrics, 10000), arabicTitle);
    // The separating blank stays even with an empty title, and the 5 pixels do not shorten the
    // citation.
    EXPECT_EQ(TextElision::caption(QString(), QStringLiteral("3:120"), metrics, 5), QStringLiteral(" 3:120"))
        << "an unknown source's caption is its citation";
    EXPECT_EQ(withoutMarks(TextElision::atEnd(latinTitle, metrics, 1)), QString(ellipsis)) << "no room: the ellipsis alone";
}
