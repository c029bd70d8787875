/*
 * Drives the reader's tool bar inside a real main window and checks that its actions mirror the
 * store, the settings and the reader's state, and change them in turn. A test calls show() when it
 * needs the window, triggers actions or edits the store or the settings, and reads the result on
 * the other side. The settings edits are followed by settle() before the bar is read. The text
 * that the share menu copies and mails is also checked on its own, without a window.
 */
#include "ReaderFixture.h"

#include "library/SorvikEdition.h"
#include "reader/EntryText.h"
#include "reader/MatnBlock.h"
#include "reader/PaneList.h"
#include "reader/ReaderState.h"
#include "reader/ReaderToolBar.h"
#include "reader/ReaderView.h"
#include "state/ReaderPreferences.h"
#include "views/ExternalLinks.h"
#include "views/TextControls.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

namespace {

class ReaderToolBarTest : public ReaderFixture {
protected:
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    // Both pointers are plain views of widgets held by the window. They are null until show() and
    // must not be used after TearDown() has reset the window.
    ReaderView* reader = nullptr;
    ReaderToolBar* bar = nullptr;

    // Called by the tests themselves and not from a SetUp(), so that a test can prepare its data,
    // or check plain functions, before a reader exists.
    void show()
    {
        reader = new ReaderView(*store, defaults, {});
        window->setCentralWidget(reader);
        bar = reader->readerToolBar();
        window->addToolBar(bar);
        window->resize(1280, 800);
        window->show();
        settle();
    }

    void TearDown() override
    {
        // The reader goes before the store it reads.
        window.reset();
        ReaderFixture::TearDown();
    }

    // Rebuilds the menu directly, without popping it up, and returns the source ids, which the
    // actions carry as object names. Take action pointers from the menu after this call, so that
    // they belong to the rebuilt menu.
    QStringList pinOffers()
    {
        bar->rebuildPinMenu();
        QStringList ids;
        for (const QAction* action : bar->pinMenu()->actions())
            ids.append(action->objectName());
        return ids;
    }
};

} // namespace

TEST_F(ReaderToolBarTest, ThePinMenuOffersTheUnpinnedInEditionOrder)
{
    show();
    struct Case {
        QString stored;
        QStringList offered;
    };
    // A pane pinned twice takes away just one offer, so lumask,lumask leaves three. With all four
    // pinned nothing is offered, and the button has to be disabled.
    const QList<Case> cases{
        {QStringLiteral("quenor,lumask"), {QStringLiteral("brisken"), QStringLiteral("orvatt")}},
        {QStringLiteral("lumask,lumask"),
         {QStringLiteral("quenor"), QStringLiteral("brisken"), QStringLiteral("orvatt")}},
        {QStringLiteral("orvatt,brisken,lumask,quenor"), {}},
    };
    for (const Case& c : cases) {
        defaults.setValue(PaneList::key, c.stored);
        settle();
        EXPECT_EQ(pinOffers(), c.offered) << c.stored.toStdString();
        EXPECT_EQ(bar->pinButton()->isEnabled(), !c.offered.isEmpty()) << c.stored.toStdString();
    }

    // Titles as written, ids where the library has no such source.
    defaults.setValue(PaneList::key, QStringLiteral("lumask"));
    settle();
    pinOffers();
    const QList<QAction*> items = bar->pinMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), store->source(QStringLiteral("quenor"))->title);
    EXPECT_EQ(items[1]->text(), QStringLiteral("brisken"));

    defaults.setValue(PaneList::key, QStringLiteral("quenor,lumask"));
    settle();
    pinOffers();
    // The last offer is orvatt, since quenor and lumask are pinned. Triggering it writes the
    // settings, with the new pane in front of the old ones.
    bar->pinMenu()->actions().last()->trigger();
    EXPECT_EQ(defaults.value(PaneList::key).toString(), QStringLiteral("orvatt,quenor,lumask"));
}

TEST_F(ReaderToolBarTest, TheBookmarkOffersTheOppositeOfThePassagesState)
{
    show();
    QAction* bookmark = bar->bookmarkAction();
    EXPECT_EQ(bookmark->objectName(), QStringLiteral("bookmark"));
    EXPECT_EQ(bookmark->text(), QStringLiteral("Add Bookmark"));
    EXPECT_EQ(bar->bookmarkSymbol(), QStringLiteral("bookmark"));
    bookmark->trigger();
    EXPECT_TRUE(store->savedIDs().contains(library->matn[0].id));
    EXPECT_EQ(bookmark->text(), QStringLiteral("Remove Bookmark"));
    EXPECT_EQ(bookmark->toolTip(), QStringLiteral("Remove Bookmark"));
    EXPECT_EQ(bar->bookmarkSymbol(), QStringLiteral("bookmark.fill"));
    bookmark->trigger();
    EXPECT_FALSE(store->savedIDs().contains(library->matn[0].id));
    EXPECT_EQ(bookmark->text(), QStringLiteral("Add Bookmark"));

    // The symbol alone tells the two states apart, in either appearance.
    for (const QPalette& palette : {AppAppearances::lightPalette(), AppAppearances::darkPalette()}) {
        // The icon is fetched anew under each palette, because the comparison must hold for the
        // colours in force.
        QApplication::setPalette(palette);
        const QImage unsaved = bookmark->icon().pixmap(22).toImage();
        bookmark->trigger();
        const QImage saved = bookmark->icon().pixmap(22).toImage();
        // The second trigger takes the bookmark off again, so the next palette starts from the
        // unsaved state too.
        bookmark->trigger();
        EXPECT_FALSE(saved.isNull());
        EXPECT_NE(saved, unsaved);
    }
}

TEST_F(ReaderToolBarTest, TheStepsFollowTheActiveTextThePassageAndTheCounts)
{
    show();
    // The first passage, in the matn.
    EXPECT_FALSE(bar->previousAction()->isEnabled());
    EXPECT_TRUE(bar->nextAction()->isEnabled());
    // In the matn, the step forward depends on the passage count: without statistics it is
    // disabled. In a commentary pane both steps stay enabled, even at the first passage and
    // without statistics.
    store->setStatistics(std::nullopt);
    EXPECT_FALSE(bar->nextAction()->isEnabled());
    store->setActivePane(QStringLiteral("quenor"));
    EXPECT_TRUE(bar->previousAction()->isEnabled());
    EXPECT_TRUE(bar->nextAction()->isEnabled());

    store->setActivePane(QStringLiteral("matn"));
    QCoro::waitFor(store->open(library->matn[1]));
    EXPECT_TRUE(bar->previousAction()->isEnabled());

    // The menu bar owns the keys.
    for (QAction* action : bar->actions())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->objectName().toStdString();
}

TEST_F(ReaderToolBarTest, TheHighlighterReachesEveryTextOfTheScreen)
{
    show();
    QAction* highlighter = bar->highlighterAction();
    EXPECT_EQ(highlighter->objectName(), QStringLiteral("highlighter"));
    highlighter->trigger();
    EXPECT_TRUE(reader->state().highlighting());
    const QList<ReadingTextView*> texts = reader->findChildren<ReadingTextView*>();
    // Without any text view the loops below would pass without checking anything.
    ASSERT_FALSE(texts.isEmpty());
    for (const ReadingTextView* text : texts)
        EXPECT_TRUE(text->isHighlighter());
    highlighter->trigger();
    for (const ReadingTextView* text : reader->findChildren<ReadingTextView*>())
        EXPECT_FALSE(text->isHighlighter());
}

TEST_F(ReaderToolBarTest, TheTextButtonOpensTheSlidersThatTheStateMirrors)
{
    show();
    QTest::mouseClick(bar->textButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(reader->state().showTextSettings());
    ASSERT_TRUE(bar->textPopup());
    EXPECT_TRUE(bar->textPopup()->isVisible());
    EXPECT_EQ(bar->textPopup()->width(), ReaderToolBar::textPopupWidth);
    TextControls* controls = bar->textControls();
    ASSERT_TRUE(controls);

    // A step of the matn slider reaches the matn.
    controls->slider(0)->setValue(controls->slider(0)->value() + 1);
    // The slider's new value is compared through the preferences, so the check does not depend on
    // how large one step is.
    EXPECT_EQ(reader->matnBlock()->matn()->content().size, store->preferences()->configuration().matnSize);

    // State and popup drive each other: hiding the popup clears the flag in the state, and setting
    // the flag brings the popup back without a click.
    bar->textPopup()->hide();
    settle();
    EXPECT_FALSE(reader->state().showTextSettings());
    reader->state().setShowTextSettings(true);
    settle();
    ASSERT_TRUE(bar->textPopup());
    EXPECT_TRUE(bar->textPopup()->isVisible());
}

TEST_F(ReaderToolBarTest, TheSharedTextNamesTheBookAndThePlacePlainly)
{
    Passage passage = library->matn[0];
    passage.volume = 3;
    passage.page = 120;
    const QString title = SorvikEdition::current().bookTitle;
    EXPECT_EQ(sharedText(passage, title), passage.text + QStringLiteral("\n") + title + QStringLiteral("، 3:120"));
    // This locale writes 1000 as "1,000". The shared place must keep plain digits whatever the
    // default locale is, and the C locale is put back afterwards for the code that follows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    passage.page = 1000;
    EXPECT_TRUE(sharedText(passage, title).endsWith(QStringLiteral("، 3:1000")));
    QLocale::setDefault(QLocale::c());

    // The body survives the address whole, delimiters included.
    const QString body = QStringLiteral("a&b=c+d #e\n") + passage.text;
    const QUrl mail = sharedMailURL(body);
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    EXPECT_EQ(QUrlQuery(mail).queryItems().size(), 1);

    show();
    const QList<QAction*> share = bar->shareMenu()->actions();
    ASSERT_EQ(share.size(), 2);
    EXPECT_EQ(share[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(share[1]->text(), QStringLiteral("E-mail…"));
    share[0]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              sharedText(library->matn[0], SorvikEdition::current().bookTitle));
    QList<QUrl> opened;
    // The opener records the address instead of starting a mail program, and reports success. It
    // holds a reference to the local list, so it has to be taken out before the test ends.
    ExternalLinks::setOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    share[1]->trigger();
    ExternalLinks::setOpenerForTesting({});
    EXPECT_EQ(opened, QList<QUrl>{sharedMailURL(sharedText(library->matn[0], SorvikEdition::current().bookTitle))});
}

TEST_F(ReaderToolBarTest, TheSubtitleAndTheTitleFollowThePassage)
{
    show();
    // The expected label is built with the system locale, as the bar's is, so the test holds on
    // machines with other digits or separators.
    const QLocale numbers = QLocale::system();
    EXPECT_EQ(bar->subtitle()->text(), positionLabel(library->matn[0], store->statistics(), numbers));
    EXPECT_TRUE(bar->subtitle()->text().contains(numbers.toString(library->counts.passages)));
    QCoro::waitFor(store->open(library->matn[3]));
    EXPECT_EQ(reader->windowTitle(), library->matn[3].chapterTitle);
    // Without a total the subtitle falls back to the bare position.
    store->setStatistics(std::nullopt);
    EXPECT_EQ(bar->subtitle()->text(), numbers.toString(library->matn[3].position));
}
