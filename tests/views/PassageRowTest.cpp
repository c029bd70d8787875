/*
 * Checks passage rows and Arabic labels by their measured lines and heights and by the pixels they
 * draw. Text passes through ArabicLines for its font and wrapping, and the label and row widgets
 * are compared with the same layout computed directly. Some tests change the interface language,
 * the layout direction or the application font, which belong to the whole process, and set them
 * back before they end.
 */
#include "views/ArabicLabel.h"
#include "views/PassageRow.h"

#include "library/Resources.h"
#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QtMath>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// The position doubles as the id; the page is given apart so that a caption shows which of the two
// numbers it used.
Passage passage(qint64 position, qint64 page, QString text = QStringLiteral("الطهارة بالماء المطلق"))
{
    Passage p;
    p.id = position;
    p.chapterTitle = QStringLiteral("كتاب الطهارة");
    p.position = position;
    p.page = page;
    p.text = std::move(text);
    return p;
}

const QString longText = QStringLiteral(
    "وإذا أراد الصلاة فليتوضأ وضوءه للصلاة ثم ليغسل وجهه ويديه إلى المرفقين ويمسح برأسه ويغسل رجليه إلى الكعبين "
    "ولا يجزئه غير ذلك إلا أن يكون به عذر من مرض أو سفر فيتيمم بالصعيد الطيب ويمسح بوجهه ويديه");

// Whether a column from `from` up to `to` holds ink.
bool inkInColumns(const QImage& image, int from, int to, const QColor& background)
{
    // The end column is left out: 220 to 300 looks at columns 220 to 299, over the full height.
    return inkColumns(image, QRect(from, 0, to - from, image.height()), background).has_value();
}

} // namespace

TEST(PassageRow, CaptionPlace)
{
    struct Case {
        AppLanguage language;
        std::optional<qint64> total;
        QString expected;
    };
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    // With a total the caption counts by position, 12 of 6,236; without one it names the page, 37.
    // The Arabic page has Arabic-Indic digits although the locale passed is English, while the
    // count keeps that locale's digits and grouping.
    const QList<Case> cases{
        {AppLanguage::english, std::nullopt, QStringLiteral("p. 37")},
        {AppLanguage::english, 6236, QStringLiteral("12 of 6,236")},
        {AppLanguage::arabic, std::nullopt, QStringLiteral("ص ٣٧")},
        {AppLanguage::arabic, 6236, QStringLiteral("12 من 6,236")},
    };
    for (const Case& c : cases) {
        AppLanguages::setCurrent(c.language);
        EXPECT_EQ(passagePlace(passage(12, 37), c.total, numbers), c.expected);
    }
    AppLanguages::setCurrent(AppLanguage::english);
    EXPECT_EQ(passagePlace(passage(12, 37), 6236, QLocale(QLocale::German)), QStringLiteral("12 of 6.236"))
        << "the system's grouping, not the interface's";
}

TEST(PassageRow, TheTextStopsAtItsLineLimit)
{
    // The final 2 is the line limit. The text needs more than two lines at 300 pixels, so the
    // limit does cut it.
    PassageRowContent content{passage(1, 1, longText), QStringLiteral("Amiri"), true, std::nullopt, false, false, 2};
    const QStringList limited = PassageRowDrawing::textLines(content, 300);
    ASSERT_EQ(limited.size(), 2);
    EXPECT_TRUE(limited.last().endsWith(QChar(0x2026))) << limited.last().toStdString();

    content.lineLimit = 0;
    const QStringList all = PassageRowDrawing::textLines(content, 300);
    EXPECT_GT(all.size(), 2);
    // Wrapping drops the spaces at line ends, so the lines are joined with a space and both sides
    // simplified before they are compared.
    EXPECT_EQ(all.join(QLatin1Char(' ')).simplified(), longText.simplified()) << "nothing lost when unlimited";
    EXPECT_GT(PassageRowDrawing::heightForWidth(content, 300), PassageRowDrawing::heightForWidth({content.passage,
        content.font, true, std::nullopt, false, false, 2}, 300));

    PassageRow row(content);
    row.resize(300, row.heightForWidth(300));
    // The widget must wrap as the drawing code does at the same width; its lines depend on that
    // width, hence the resize first.
    EXPECT_EQ(row.textLines(), all);
}

// The Arabic text sits at the right edge whatever the interface direction.
// The rows keep their fonts between look-ups; a font imported meanwhile, a
// font removed or a new application font must still show at once.
TEST(PassageRow, TheReadingFontFollowsTheFamilySizeAndTheInstalledFonts)
{
    // The family expected whenever the one asked for is not installed.
    const QString applicationFamily = QApplication::font().family();
    EXPECT_EQ(ArabicLines::font(QStringLiteral("Amiri"), 21).family(), QStringLiteral("Amiri"));
    EXPECT_EQ(ArabicLines::font(QStringLiteral("Amiri"), 21).pixelSize(), 21);
    // A fractional size comes out in whole pixels.
    EXPECT_EQ(ArabicLines::font(QStringLiteral("Amiri"), 30.4).pixelSize(), 30);

    // Amiri under a name no system has: its names are stored only as UTF-16.
    QFile file(*Resources::file(QStringLiteral("Amiri-Regular.ttf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();
    const auto utf16 = [](const QString& name) {
        return QByteArray(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    };
    // Both names have five letters, so swapping one for the other keeps the data's length, and the
    // offsets stored in the font still point to the right places.
    QByteArray amiri = utf16(QStringLiteral("Amiri")), renamed = utf16(QStringLiteral("Qzrvk"));
    for (QByteArray* name : {&amiri, &renamed}) {
        for (qsizetype i = 0; i < name->size(); i += 2)
            std::swap((*name)[i], (*name)[i + 1]); // big-endian, as fonts store it
    }
    ASSERT_TRUE(data.contains(amiri));
    data.replace(amiri, renamed);
    const QString family = QStringLiteral("Qzrvk");
    // If a font of this name were installed, the look-ups before the import and after the removal
    // would prove nothing.
    ASSERT_FALSE(QFontDatabase::hasFamily(family));
    // Looked up before the import on purpose: the fallback may now be kept, and the next look-up
    // must not return it.
    EXPECT_EQ(ArabicLines::font(family, 21).family(), applicationFamily);

    const int id = QFontDatabase::addApplicationFontFromData(data);
    ASSERT_NE(id, -1);
    EXPECT_EQ(ArabicLines::font(family, 21).family(), family) << "imported";
    QFontDatabase::removeApplicationFont(id);
    EXPECT_EQ(ArabicLines::font(family, 21).family(), applicationFamily) << "removed";

    const QFont before = QApplication::font();
    QFont changed = before;
    changed.setFamilies({QStringLiteral("Amiri")});
    QApplication::setFont(changed);
    // The family is still missing, so the fallback has to follow the new application font, not the
    // one found earlier.
    EXPECT_EQ(ArabicLines::font(family, 21).family(), QStringLiteral("Amiri")) << "the application's font";
    QApplication::setFont(before);
    EXPECT_EQ(ArabicLines::font(family, 21).family(), applicationFamily);
}

TEST(PassageRow, ArabicLabelIsRightAlignedInBothDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Set for the whole application, so the label takes it up when it is built; the last line
        // of the test sets it back.
        QGuiApplication::setLayoutDirection(direction);
        ArabicLabel label(QStringLiteral("نص قصير"), 20, QStringLiteral("Amiri"));
        label.resize(300, label.heightForWidth(300));
        const QImage image = label.grab().toImage();
        const QColor background = label.palette().color(QPalette::Window);
        // The short text must leave ink in the last 80 of 300 columns and none in the left half,
        // in either direction.
        EXPECT_TRUE(inkInColumns(image, 220, 300, background));
        EXPECT_FALSE(inkInColumns(image, 0, 150, background));
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// The label's hint and heights come from layouts it keeps; each must agree
// with laying the text out afresh at that width.
TEST(PassageRow, ArabicLabelMeasuresAsAFreshLayoutDoes)
{
    const QString veryLong = longText + QLatin1Char(' ') + longText + QLatin1Char(' ') + longText;
    const struct {
        QString text;
        int lineLimit;
    } cases[] = {
        {QStringLiteral("نص قصير"), 0}, {QStringLiteral("نص قصير"), 3}, {longText, 0},
        {longText, 2},                  {veryLong, 3},                   {QString(), 3},
    };
    for (const auto& c : cases) {
        ArabicLabel label(c.text, 19, QStringLiteral("Amiri"));
        label.setLineLimit(c.lineLimit);
        const QFont font = ArabicLines::font(QStringLiteral("Amiri"), 19);
        // Works the height out from the text, font, width and limit alone, without the label, so
        // nothing the label keeps can affect it.
        const auto freshHeight = [&](int width) {
            return ArabicLines::height(ArabicLines::lineCount(c.text, font, width, c.lineLimit), font);
        };
        const QSize hint = label.sizeHint();
        // The label asks for the width of its text on one line, but no more than 400 pixels; the
        // check allows one pixel for rounding.
        const int oneLine = qCeil(QFontMetricsF(font).horizontalAdvance(c.text));
        EXPECT_LE(qAbs(hint.width() - qMin(oneLine, 400)), 1) << c.text.size() << " " << c.lineLimit;
        EXPECT_EQ(hint.height(), freshHeight(hint.width())) << c.text.size() << " " << c.lineLimit;
        // The first width comes back last, after other widths have been measured, so a kept layout
        // that belongs to another width would be found out.
        for (const int width : {688, 640, hint.width(), 250, 688}) {
            EXPECT_EQ(label.heightForWidth(width), freshHeight(width)) << c.text.size() << " at " << width;
            // The hint of the empty text can be 0 wide, so the label gets at least one pixel, and
            // its lines are compared at the width it really has.
            label.resize(qMax(1, width), label.heightForWidth(width));
            EXPECT_EQ(label.visibleLines(), ArabicLines::lines(c.text, font, label.width(), c.lineLimit))
                << c.text.size() << " at " << width;
        }
    }
}

TEST(PassageRow, ListScreenshots)
{
    // The rows cover a short text, a long one cut at two lines, and one in a font that does not
    // exist, with no total and so captioned by page.
    const QList<PassageRowContent> rows{
        {passage(12, 37), QStringLiteral("Amiri"), true, 6236, true, true, 4},
        {passage(13, 38, longText), QStringLiteral("Amiri"), true, 6236, true, false, 2},
        {passage(14, 38), QStringLiteral("No Such Font"), false, std::nullopt, false, false, 4},
    };
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("passage-rows"), [&] {
        auto list = std::make_unique<QListWidget>();
        // A view does not own its delegate; making the list its parent has it deleted together
        // with the list.
        list->setItemDelegate(new PassageRowDelegate(list.get()));
        list->setResizeMode(QListView::Adjust);
        for (const PassageRowContent& content : rows) {
            auto* item = new QListWidgetItem(list.get());
            item->setData(PassageRowDelegate::ContentRole, QVariant::fromValue(content));
        }
        return list;
    }, QSize(340, 260));

    for (const Screenshot& shot : shots) {
        const QColor base = (shot.dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette())
                                .color(QPalette::Base);
        // A point near the bottom of the 260 pixel high list, below the last row, where the plain
        // base colour of the palette must show.
        EXPECT_EQ(pixelAt(shot.image, {170, 255}).rgb(), base.rgb()) << shot.suffix().toStdString();
        // The passage text starts at the right edge in both languages.
        EXPECT_TRUE(inkInColumns(shot.image.copy(0, 0, 340, 30), 260, 334, base)) << shot.suffix().toStdString();
        // The current-place mark is drawn in the accent colour at the caption's
        // leading end: the left in English, the right in Arabic.
        const QColor accent = (shot.dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette())
                                  .color(QPalette::Highlight);
        const QRect leading = shot.language == AppLanguage::arabic ? QRect(300, 30, 40, 40) : QRect(0, 30, 40, 40);
        bool found = false;
        for (int x = leading.left(); x < leading.right() && !found; ++x) {
            for (int y = leading.top(); y < leading.bottom() && !found; ++y)
            {
                const QColor c = pixelAt(shot.image, {x, y});
                // The three channel differences are summed, so a pixel slightly off the accent
                // still counts: 9 in each channel makes 27 and passes, 10 in each makes 30 and
                // does not.
                found = qAbs(c.red() - accent.red()) + qAbs(c.green() - accent.green())
                        + qAbs(c.blue() - accent.blue()) < 30;
            }
        }
        EXPECT_TRUE(found) << shot.suffix().toStdString();
    }
}
