/*
 * Drives the welcome sheet through real key and mouse events and checks both the widgets and the
 * stored settings. The fixture keeps one store and one sheet at a time: open() builds the store,
 * sets its language and tutorial flag, then builds the sheet on it. A store without a language
 * leads to the language choice, one with a language leads straight to the tour. The lookup helpers
 * search again on every call, because choosing a language replaces what the sheet shows. The last
 * test needs no sheet and compares the tour's page texts in both languages.
 */
#include "AppTest.h"

#include "app/TourPages.h"
#include "app/WelcomeSheet.h"
#include "app/WelcomeView.h"
#include "views/RelabelHost.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

class WelcomeViewTest : public AppTest {
protected:
    std::unique_ptr<StudyStore> store;
    std::unique_ptr<WelcomeSheet> sheet;

    // Can be called repeatedly in one test, as the table of finishing cases does; each call starts
    // from a new store and a new sheet.
    void open(std::optional<AppLanguage> language, bool showTutorial = false)
    {
        // The old sheet was built on the old store by reference, so it has to go before the store
        // is replaced.
        sheet.reset();
        store = makeStore(language);
        store->setShowTutorial(showTutorial);
        followInterfaceLanguage(*store);
        sheet = std::make_unique<WelcomeSheet>(*store, nullptr);
        sheet->show();
        settle();
    }

    WelcomeView* view() const { return qobject_cast<WelcomeView*>(sheet->host()->child()); }
    // Searches the whole sheet and returns the first match, shown or not, or null. The tests use
    // it for the language buttons.
    QPushButton* button(const char* name) const
    {
        return sheet->findChild<QPushButton*>(QLatin1String(name), Qt::FindChildrenRecursively);
    }
    // The shown button of a name; the sheet may still hold an old one being deleted.
    QPushButton* shown(const char* name) const
    {
        // Only the parent is tested, not the button itself. A button hidden on a visible page,
        // such as "back" on the first page, is therefore still returned, and a test can check that
        // it is invisible.
        for (QPushButton* candidate : view()->findChildren<QPushButton*>(QLatin1String(name)))
            if (!candidate->parentWidget()->isHidden())
                return candidate;
        return nullptr;
    }
    // The name must exist in the current view: the result of the search is used without a null
    // check.
    QString label(const char* name) const
    {
        return view()->findChild<QLabel*>(QLatin1String(name))->text();
    }
    QString dots() const { return view()->findChild<QWidget*>(QStringLiteral("dots"))->accessibleName(); }

    // Same order as in open(): the sheet goes before the store it refers to, and both before the
    // base fixture cleans up.
    void TearDown() override
    {
        sheet.reset();
        store.reset();
        AppTest::TearDown();
    }
};

} // namespace

TEST_F(WelcomeViewTest, FirstRunAsksForTheLanguageAndCannotBeDismissed)
{
    open(std::nullopt);
    EXPECT_EQ(sheet->size(), QSize(520, 440));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Talvera Sorvik"));
    // Collects every label's text, so the check depends on neither object names nor the order of
    // the labels.
    QStringList texts;
    for (QLabel* text : view()->findChildren<QLabel*>())
        texts.append(text->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Talvera Sorvik")));
    EXPECT_TRUE(texts.contains(QStringLiteral("اختر لغة الواجهة · Choose a language")));
    QPushButton* arabic = button("language-ar");
    QPushButton* english = button("language-en");
    ASSERT_TRUE(arabic && english);
    EXPECT_EQ(arabic->text(), QStringLiteral("العربية"));
    EXPECT_EQ(english->text(), QStringLiteral("English"));
    EXPECT_LT(arabic->y(), english->y());

    // Return chooses nothing; Escape, closing and reject leave the sheet up.
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    sheet->close();
    sheet->reject();
    settle();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(store->language().has_value());
    // Choosing a language is what turns this flag on, so false also shows that none of the four
    // attempts started the tour.
    EXPECT_FALSE(store->showTutorial());
}

// The keyboard's user sees where Space would act before pressing any key:
// the focused first button has its focus ring, drawn in the highlight's blue.
TEST_F(WelcomeViewTest, TheFirstLanguageButtonShowsItsFocusBeforeAnyKey)
{
    open(std::nullopt);
    // Qt reports no focus widget while the application has no active window, so the focus check
    // below has to wait for activation.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    QPushButton* arabic = button("language-ar");
    QPushButton* english = button("language-en");
    ASSERT_EQ(QApplication::focusWidget(), arabic);
    // Counts the pixels whose blue exceeds their red by more than 60. White, black and grey have
    // equal channels and give 0, while a colour such as (0, 120, 215) gives 215 and counts.
    const auto bluePixels = [](QWidget* widget) {
        const QImage image = widget->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.blue() - c.red() > 60)
                    ++count;
        return count;
    };
    // Around the whole button, not a stray pixel.
    EXPECT_GT(bluePixels(arabic), arabic->width());
    // Zero on the unfocused button shows that the blue counted above comes from the focus and not
    // from the ordinary drawing of a button.
    EXPECT_EQ(bluePixels(english), 0);
}

TEST_F(WelcomeViewTest, ChoosingEnglishStartsTheTourAtItsFirstPage)
{
    open(std::nullopt);
    QTest::mouseClick(button("language-en"), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->language(), AppLanguage::english);
    // open() stored false here, so the choice itself must have requested the tour.
    EXPECT_TRUE(store->showTutorial());
    ASSERT_NE(shown("tutorialNext"), nullptr);
    EXPECT_EQ(label("title"), QStringLiteral("Start with a search"));
    // No meaning index ships with the sample library.
    EXPECT_FALSE(label("body").contains(QStringLiteral("Meaning")));
    EXPECT_EQ(dots(), QStringLiteral("Page 1 of 6"));
    EXPECT_TRUE(shown("skip")->isVisible());
    EXPECT_FALSE(shown("back")->isVisible());
    EXPECT_EQ(shown("tutorialNext")->text(), QStringLiteral("Continue"));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("How Talvera Sorvik Works"));
}

TEST_F(WelcomeViewTest, ChoosingArabicTurnsTheSheetRightToLeftWithArabicTexts)
{
    open(std::nullopt);
    QTest::mouseClick(button("language-ar"), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->language(), AppLanguage::arabic);
    EXPECT_EQ(view()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(label("title"), QStringLiteral("ابدأ بالبحث"));
    // The expected text is built from the format and the numbers 1 and 6 while Arabic is current,
    // so the Arabic wording is not repeated here.
    EXPECT_EQ(dots(), L(QStringLiteral("Page %lld of %lld"), 1, 6));
    EXPECT_EQ(view()->page(), 0);
    // The window's title follows the language, also when it changes while the tour is shown.
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("كيف يعمل سورفيك تالفيرا"));
    store->setLanguage(AppLanguage::english);
    settle();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("How Talvera Sorvik Works"));
}

TEST_F(WelcomeViewTest, TheButtonsWalkThroughTheSixPages)
{
    // With a language already stored, the sheet opens on the tour without asking for one.
    open(AppLanguage::english, true);
    // These two pointers are used on all the pages below, so the test relies on the buttons
    // staying alive while the page changes.
    QPushButton* skip = shown("skip");
    QPushButton* next = shown("tutorialNext");
    const QPoint skipPlace = skip->pos();
    const QPoint nextPlace = next->pos();
    // A dialog passes Return and Enter to its default button; the key presses below depend on
    // this.
    EXPECT_TRUE(next->isDefault());

    // Return acts like the next button.
    for (int page = 2; page <= 6; ++page)
        QTest::keyClick(sheet.get(), page % 2 == 0 ? Qt::Key_Return : Qt::Key_Enter);
    // Five presses starting at index 0: Return for pages 2, 4 and 6, Enter for pages 3 and 5.
    // page() counts from 0 and the dots from 1, so index 5 is "Page 6 of 6".
    EXPECT_EQ(view()->page(), 5);
    EXPECT_EQ(dots(), QStringLiteral("Page 6 of 6"));
    EXPECT_EQ(label("title"), QStringLiteral("Return to where you were"));
    EXPECT_EQ(next->text(), QStringLiteral("Done"));
    EXPECT_FALSE(skip->isVisible());
    // The label has changed from Continue to Done and Skip is hidden, yet neither button may move
    // under the user's pointer.
    EXPECT_EQ(next->pos(), nextPlace);
    EXPECT_EQ(skip->pos(), skipPlace);

    QTest::mouseClick(shown("back"), Qt::LeftButton);
    EXPECT_EQ(view()->page(), 4);
    EXPECT_TRUE(skip->isVisible());
    // Three clicks lead from index 4 to index 1, and the single click after them reaches the first
    // page, where Back disappears.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(shown("back"), Qt::LeftButton);
    EXPECT_EQ(view()->page(), 1);
    QTest::mouseClick(shown("back"), Qt::LeftButton);
    EXPECT_EQ(view()->page(), 0);
    EXPECT_FALSE(shown("back")->isVisible());
}

TEST_F(WelcomeViewTest, FinishingClearsTheRequestAndClosesTheSheet)
{
    struct Case {
        const char* name;
        bool showTutorial;
        int pagesForward;
        const char* button;
    };
    // The third case opens with the flag already false: the tour is still shown, and finishing it
    // must not announce a change that did not happen.
    const QList<Case> cases{
        {"skip on the first page", true, 0, "skip"},
        {"done on the last page", true, 5, "tutorialNext"},
        {"done with the request already cleared", false, 5, "tutorialNext"},
    };
    for (const Case& c : cases) {
        open(AppLanguage::english, c.showTutorial);
        // Created after open(), so the flag set there is not counted.
        QSignalSpy changes(store.get(), &StudyStore::showTutorialChanged);
        for (int i = 0; i < c.pagesForward; ++i)
            QTest::mouseClick(shown("tutorialNext"), Qt::LeftButton);
        // After five steps forward "tutorialNext" is the Done button, so this sixth click ends the
        // tour.
        QTest::mouseClick(shown(c.button), Qt::LeftButton);
        EXPECT_FALSE(store->showTutorial()) << c.name;
        EXPECT_EQ(changes.count(), c.showTutorial ? 1 : 0) << c.name;
        EXPECT_FALSE(sheet->isVisible()) << c.name;
        // Skipping counts as accepting too. The sheet can still be asked after closing because the
        // fixture owns it.
        EXPECT_EQ(sheet->result(), QDialog::Accepted) << c.name;
    }
}

TEST_F(WelcomeViewTest, OnceALanguageIsChosenEscapeEndsTheTour)
{
    open(AppLanguage::english, true);
    // The same key leaves the sheet open on a first run; the stored language is the only setting
    // that makes the difference here.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(store->showTutorial());
    EXPECT_FALSE(sheet->isVisible());
}

// tourPages() words its pages in the language current at the time of the call, so this test
// switches that global setting itself. The first checks expect it to be English on entry.
TEST(TourPages, EveryPageHasItsArabicWordingAndTheEditionsColourText)
{
    const QList<TourPage> english = tourPages(true, QStringLiteral("talvera"));
    ASSERT_EQ(english.size(), 6);
    EXPECT_TRUE(english[0].body.contains(QStringLiteral("Meaning")));
    EXPECT_FALSE(tourPages(false, QStringLiteral("talvera"))[0].body.contains(QStringLiteral("Meaning")));
    EXPECT_TRUE(english[2].body.startsWith(QStringLiteral("Quoted wording from the main text is red.")));
    EXPECT_TRUE(tourPages(true, QStringLiteral("ostrane"))[2].body.contains(QStringLiteral("Varnek")));

    AppLanguages::setCurrent(AppLanguage::arabic);
    for (const bool meaning : {true, false}) {
        for (const QString& edition : {QStringLiteral("talvera"), QStringLiteral("ostrane")}) {
            const QList<TourPage> arabic = tourPages(meaning, edition);
            // Switches to English only to build the counterpart pages, then back, so each round of
            // the loops starts in Arabic.
            const QList<TourPage> englishPages = [&] {
                AppLanguages::setCurrent(AppLanguage::english);
                const QList<TourPage> pages = tourPages(meaning, edition);
                AppLanguages::setCurrent(AppLanguage::arabic);
                return pages;
            }();
            for (qsizetype i = 0; i < arabic.size(); ++i) {
                EXPECT_NE(arabic[i].title, englishPages[i].title) << i;
                EXPECT_NE(arabic[i].body, englishPages[i].body) << i;
                // Symbols are not translated: a difference here would mean that the two lists are
                // not the same pages in the same order.
                EXPECT_EQ(arabic[i].symbol, englishPages[i].symbol);
            }
        }
    }
    // The current language is shared by the whole process; left at Arabic, it would reach the
    // tests that run afterwards.
    AppLanguages::setCurrent(AppLanguage::english);
}
