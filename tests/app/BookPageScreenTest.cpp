#include "AppTest.h"

#include "app/BookPageScreen.h"
#include "screens/BookPageView.h"

#include <QAction>
#include <QLabel>

namespace {

using BookPageScreenTest = AppTest;

// The page carries its volume:page in sight, not only in the window's title,
// and it follows each turn of the page, in either language.
TEST_F(BookPageScreenTest, ShowsTheVolumeAndPageAndFollowsTheTurns)
{
    std::unique_ptr<StudyStore> store = startedStore();
    library->allUnits[1].page = 90;
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        SCOPED_TRACE(AppLanguages::rawValue(language).toStdString());
        applyInterfaceLanguage(language);
        BookHit hit{library->allUnits[0], library->unitPassages.value(library->allUnits[0].id)};
        BookPageScreen screen(*store, hit);
        screen.resize(700, 500);
        screen.show();
        settle();
        QLabel* subtitle = screen.subtitle();
        EXPECT_TRUE(subtitle->isVisible());
        EXPECT_EQ(subtitle->text(), hit.unit.citation());
        EXPECT_EQ(screen.windowTitle(), hit.unit.title);
        // At the interface's leading side, whatever the script of the text.
        const Qt::Alignment side = language == AppLanguage::english ? Qt::AlignLeft : Qt::AlignRight;
        EXPECT_EQ(subtitle->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute), side | Qt::AlignAbsolute);

        screen.page()->nextAction()->trigger();
        settle();
        EXPECT_EQ(subtitle->text(), QStringLiteral("1:90"));
    }
}

} // namespace
