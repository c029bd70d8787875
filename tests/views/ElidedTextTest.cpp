#include "support/widgets/TextPlacement.h"
#include "views/ElidedButton.h"
#include "views/ElidedLabel.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

// A link status and an empty state's button title in both languages, and
// words too short to be worth cutting.
const QStringList texts = {
    QStringLiteral("رابط غير مراجَع"), QStringLiteral("مراجَع"), QStringLiteral("Unreviewed link"),
    QStringLiteral("تصفّح من الصفحة الأولى"), QStringLiteral("Browse from first page"), QStringLiteral("Go"),
};

// What a shortened line shows: its whole text, or its beginning of at least
// three letters and "…", within its room.
void expectSaysSomething(const QString& shown, const QString& whole, const QFontMetrics& metrics, int room)
{
    EXPECT_LE(metrics.horizontalAdvance(shown), room) << "cut at the edge";
    if (shown == whole)
        return;
    EXPECT_TRUE(cutAtItsEnd(shown, whole)) << "not shortened at its end";
    EXPECT_GE(shownLetters(shown), 3) << "too few letters to say anything";
}

} // namespace

// At every width, a label shows its whole text, at least three of its letters
// and "…", or nothing (its row's symbol then stands alone); and it does show
// its shortened beginning where there is room for one.
TEST(ElidedText, ALabelShowsThreeLettersOrNothing)
{
    for (const QString& whole : texts) {
        ElidedLabel label(whole);
        label.setAttribute(Qt::WA_DontShowOnScreen);
        label.show();
        const QFontMetrics metrics(label.font());
        const int full = metrics.horizontalAdvance(whole);
        bool shortened = false;
        for (int width = 0; width <= full + 2; ++width) {
            SCOPED_TRACE(testing::Message() << whole.toStdString() << " at " << width);
            label.resize(width, label.sizeHint().height());
            const QString shown = label.text();
            if (shown.isEmpty())
                continue;
            expectSaysSomething(shown, whole, metrics, label.contentsRect().width());
            shortened = shortened || shown != whole;
        }
        EXPECT_EQ(shortened, shownLetters(whole) > 3) << whole.toStdString() << ": never shown shortened";
    }
}

// A button never gets narrower than its title's first three letters and "…"
// (or its whole title, where that is no longer), and shows them at that width.
TEST(ElidedText, AButtonKeepsRoomForThreeLetters)
{
    for (const QString& whole : texts) {
        SCOPED_TRACE(whole.toStdString());
        ElidedButton button(whole);
        const QFontMetrics metrics(button.font());
        const int chrome = button.sizeHint().width() - metrics.horizontalAdvance(whole);
        button.resize(button.minimumSizeHint().width(), button.sizeHint().height());
        const QString shown = button.shownText();
        expectSaysSomething(shown, whole, metrics, button.width() - chrome);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown != whole, shownLetters(whole) > 3);
    }
}
