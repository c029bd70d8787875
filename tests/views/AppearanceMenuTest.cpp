/*
 * Checks that the controls for choosing an appearance and the store stay in step. The tests work
 * in both directions, using a control and reading the store, or setting the store and reading the
 * controls, and the last one renders them. The fixture supplies the store and its settings; the
 * helpers read lists of actions, so they serve the button's menu and the View menu alike.
 */
#include "ViewStore.h"

#include "views/AppearanceMenu.h"
#include "views/Symbols.h"
#include "support/widgets/Screenshots.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>

namespace {

using AppearanceMenuTest = ViewStoreTest;

QStringList titles(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        result.append(action->text());
    return result;
}

// Relies on each row carrying its appearance as an int in its data. With no row checked, the
// failure is recorded first, so the test fails even where the returned system value happens to
// match.
AppAppearance checked(const QList<QAction*>& actions)
{
    for (const QAction* action : actions) {
        if (action->isChecked())
            return AppAppearance(action->data().toInt());
    }
    ADD_FAILURE() << "no choice checked";
    return AppAppearance::system;
}

} // namespace

TEST_F(AppearanceMenuTest, ChoosingARowSetsTheAppearanceAndTheSymbolFollows)
{
    AppearanceMenu menu(*store);
    // The same actions are read again after each change, so the test expects the rows to be
    // updated in place, not rebuilt.
    const QList<QAction*> rows = menu.menu()->actions();
    EXPECT_EQ(titles(rows), (QStringList{"System", "Light", "Dark"}));
    EXPECT_EQ(menu.objectName(), QStringLiteral("appearance"));
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Switch between day and night"));

    struct Case {
        int row;
        AppAppearance appearance;
        QString symbol;
    };
    // System comes last, so its step starts from dark and cannot pass merely because nothing was
    // chosen before.
    for (const Case& c : {Case{1, AppAppearance::light, "sun.max"}, Case{2, AppAppearance::dark, "moon"},
                          Case{0, AppAppearance::system, "circle.lefthalf.filled"}}) {
        rows[c.row]->trigger();
        EXPECT_EQ(store->appearance(), c.appearance);
        // Read straight after the trigger, so the setting must be in place without the event loop
        // running.
        EXPECT_EQ(defaults.value(QStringLiteral("appAppearance")), AppAppearances::rawValue(c.appearance));
        EXPECT_EQ(menu.symbol(), c.symbol);
        EXPECT_EQ(checked(rows), c.appearance);
    }
}

// The View menu's rows and the settings form's picker show the same choices
// and follow a change made anywhere else.
TEST_F(AppearanceMenuTest, EveryPickerFollowsTheStore)
{
    QMenu viewMenu;
    viewMenu.addActions(makeAppearanceChoices(*store, &viewMenu)->actions());
    QComboBox picker;
    bindAppearancePicker(&picker, *store);
    // Stops the test here if the count is wrong, since the indexes below rely on three entries.
    ASSERT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.itemText(2), QStringLiteral("Dark"));

    store->setAppearance(AppAppearance::dark);
    EXPECT_EQ(checked(viewMenu.actions()), AppAppearance::dark);
    EXPECT_EQ(picker.currentIndex(), 2);

    // Emits the signal that a user's choice sends; QComboBox does not send it when the index is
    // set from code.
    picker.activated(1);
    EXPECT_EQ(store->appearance(), AppAppearance::light);
    EXPECT_EQ(checked(viewMenu.actions()), AppAppearance::light);

    // The language is set before the second picker is filled, as its texts are looked up then.
    AppLanguages::setCurrent(AppLanguage::arabic);
    QComboBox arabic;
    bindAppearancePicker(&arabic, *store);
    EXPECT_EQ(arabic.itemText(0), L(QStringLiteral("System")));
    // Without this, the line above would also pass if L() gave the English text back.
    EXPECT_NE(arabic.itemText(0), QStringLiteral("System"));
}

TEST_F(AppearanceMenuTest, Screenshots)
{
    // The store stays dark for all the shots, while takeScreenshots() changes the palette, so the
    // light pictures show that the menu is drawn from the palette.
    store->setAppearance(AppAppearance::dark);
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("appearance-menu"), [&] {
        auto menu = std::make_unique<QMenu>();
        menu->addActions(makeAppearanceChoices(*store, menu.get())->actions());
        return menu;
    });
    for (const Screenshot& shot : shots) {
        const QPalette palette = shot.dark ? AppAppearances::darkPalette() : AppAppearances::lightPalette();
        // Samples the middle of the third pixel row and takes a lightness below 128, half the
        // range, as dark.
        EXPECT_EQ(AppAppearances::isDark(palette), pixelAt(shot.image, {shot.image.width() / 2, 2}).lightness() < 128)
            << shot.suffix().toStdString();
    }
    // Nothing is expected of the button's looks, only that the first picture exists; the saved
    // files are there to be viewed.
    const QList<Screenshot> buttons = takeScreenshots(QStringLiteral("appearance-button"), [&] {
        return std::make_unique<AppearanceMenu>(*store);
    });
    EXPECT_FALSE(buttons.first().image.isNull());
}
