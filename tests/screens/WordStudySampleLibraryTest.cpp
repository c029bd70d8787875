/*
 * Drives the word study sheet against the sample library's real store, from a typed word to the
 * opened passage, then with awkward queries, then for screenshots. Lookups finish on the event
 * loop, so each step clicks or types, polls until the sheet has settled, and only then reads
 * results. Sheets opened over a window delete themselves on closing, while those made for
 * screenshots are handed over to the screenshot helper.
 */
#include "screens/BookPageView.h"
#include "screens/WordStudyView.h"
#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "state/StudyStore.h"
#include "support/SampleLibraryStore.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"
#include "views/InterfaceLanguage.h"
#include "views/PassageRow.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace {

// Polls every 10 ms while letting events run, so the default 1000 tries allow about 10 seconds.
// The condition is tested once more at the end, so it must be cheap and free of side effects.
bool eventually(const std::function<bool()>& condition, int tries = 1000)
{
    for (int i = 0; i < tries && !condition(); ++i)
        QTest::qWait(10);
    return condition();
}

// The sample library's store with the sheet over a window.
class WordStudySampleLibrary : public SampleLibraryStore {
protected:
    // The sheet over a window, as the reader opens it.
    WordStudyView* openSheet(QWidget& window, const QString& word, std::optional<Passage> passage)
    {
        auto* sheet = new WordStudyView(*store, word, std::move(passage), &window);
        // The sheet frees itself once closed, so a test must not use the returned pointer
        // afterwards unless it holds it in a QPointer.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        return sheet;
    }

    // A failed lookup counts as settled too, so callers also check the error or the results.
    static bool settled(const WordStudyView& sheet) { return !sheet.searching(); }
};

} // namespace

TEST_F(WordStudySampleLibrary, AWordItsRootsAHitAndItsPassage)
{
    QWidget window;
    window.resize(900, 800);
    window.show();
    // The QPointer turns null when the sheet is deleted, which is how the end of this test sees
    // that it closed itself.
    QPointer<WordStudyView> sheet = openSheet(window, QStringLiteral("الطهارة"), std::nullopt);
    ASSERT_TRUE(eventually([&] { return settled(*sheet) && !sheet->entries().isEmpty(); }));
    EXPECT_EQ(sheet->error(), std::nullopt);
    EXPECT_EQ(sheet->roots().roots, QStringList{QStringLiteral("طهر")});
    auto* letters = sheet->results()->findChild<QLabel*>(QStringLiteral("rootsText"));
    ASSERT_TRUE(letters);
    EXPECT_EQ(letters->text(), QStringLiteral("ط ه ر"));

    QTest::mouseClick(sheet->tabButton(WordStudyTab::all), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return settled(*sheet) && !sheet->hits().isEmpty(); }));
    // The first hit with a linked passage.
    std::optional<BookHit> linked;
    // Not each hit has a linked passage, and only one that does can lead on to the reader. The hit
    // is copied, so it stays valid whatever the sheet does with its list.
    for (const BookHit& hit : sheet->hits()) {
        if (!hit.passageIDs.isEmpty()) {
            linked = hit;
            break;
        }
    }
    ASSERT_TRUE(linked);
    QWidget* row = sheet->results()->findChild<QWidget*>(QStringLiteral("hit-%1").arg(linked->id()));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return sheet->bookPage() != nullptr; }));
    BookPageView* page = sheet->bookPage();
    ASSERT_TRUE(eventually([&] { return !page->findChildren<PassageRow*>().isEmpty(); }));
    PassageRow* passage = page->findChildren<PassageRow*>().first();
    // Read before the click, because the click closes and deletes the sheet, and the row must not
    // be touched after that.
    const qint64 id = passage->content().passage.id;
    QTest::mouseClick(passage, Qt::LeftButton, {}, passage->rect().center());
    ASSERT_TRUE(eventually([&] { return sheet.isNull(); })) << "the sheet closes once the passage is open";
    ASSERT_TRUE(store->passage());
    EXPECT_EQ(store->passage()->id, id);
    EXPECT_TRUE(store->isReading());
    EXPECT_EQ(store->error(), std::nullopt);
}

TEST_F(WordStudySampleLibrary, HostileQueriesEndInResultsOrAnEmptyView)
{
    QWidget window;
    window.resize(900, 800);
    window.show();
    WordStudyView* sheet = openSheet(window, QString(), std::nullopt);
    QString longQuery;
    // Each round adds 15 characters, so the loop stops at 334 rounds with 5010, and the cut below
    // brings the query to exactly 5000.
    while (longQuery.size() < 5000)
        longQuery += QStringLiteral("الطهارة بالماء ");
    // Unbalanced quotes, OR, NEAR, AND NOT, the caret and the star have a meaning in full-text
    // query languages. Typed by a user they must neither cause an error nor leave the sheet
    // searching.
    const QStringList queries{QStringLiteral("\"الطهارة"), QStringLiteral("الطهارة\" OR \"الماء"),
                              QStringLiteral("الماء NEAR(الطهارة) AND NOT *"), QStringLiteral("^الماء:*"),
                              longQuery.left(5000)};
    for (const WordStudyTab tab : {WordStudyTab::dictionary, WordStudyTab::all}) {
        QTest::mouseClick(sheet->tabButton(tab), Qt::LeftButton);
        for (const QString& query : queries) {
            SCOPED_TRACE(query.left(40).toStdString());
            sheet->field()->setText(query);
            // Three times the usual tries, about 30 seconds, since the long query may take more
            // time.
            ASSERT_TRUE(eventually([&] { return settled(*sheet); }, 3000));
            EXPECT_EQ(sheet->error(), std::nullopt);
            const auto body = sheet->display().body;
            // Each query holds real letters, so the prompt would be wrong here, and without a
            // passage the two passage bodies cannot occur.
            EXPECT_TRUE(body == WordStudyResults::Display::Body::entries || body == WordStudyResults::Display::Body::noEntry
                        || body == WordStudyResults::Display::Body::hits
                        || body == WordStudyResults::Display::Body::noResults);
        }
    }
    sheet->close();
}

TEST_F(WordStudySampleLibrary, Screenshots)
{
    std::optional<Passage> first;
    // Runs the event loop until the coroutine ends, so the passage is there on the next line. The
    // lambda lives to the end of this whole statement, which keeps its captures valid while the
    // coroutine is suspended.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        co_await store->open(qint64(1));
    }());
    ASSERT_TRUE(store->passage());
    first = store->passage();
    const QString word = QStringLiteral("الطهارة");
    struct Shot {
        QString name;
        std::optional<WordStudyTab> tab;
        QString word;
    };
    // A shot without a tab stays on the one the sheet opens with.
    const QList<Shot> shots{{QStringLiteral("WordStudy-prompt"), std::nullopt, QString()},
                            {QStringLiteral("WordStudy-dictionary"), WordStudyTab::dictionary, word},
                            {QStringLiteral("WordStudy-passage"), WordStudyTab::passage, word},
                            {QStringLiteral("WordStudy-all"), WordStudyTab::all, word},
                            // A word under 20,000 marks keeps eight, and the line under the field says why.
                            {QStringLiteral("WordStudy-limit"), std::nullopt,
                             QStringLiteral("ظ") + QString(QChar(0x064E)).repeated(20000)}};
    for (const Shot& shot : shots) {
        const QList<Screenshot> images = takeScreenshots(shot.name, [&] {
            // The passage is given to each sheet, the prompt shot included, so that the passage
            // tab exists in all the pictures.
            auto sheet = std::make_unique<WordStudyView>(*store, shot.word, first);
            // As the application gives every window its interface locale.
            sheet->setLocale(interfaceLocale(AppLanguages::current()));
            sheet->show();
            if (shot.tab)
                QTest::mouseClick(sheet->tabButton(*shot.tab), Qt::LeftButton);
            eventually([&] { return settled(*sheet); });
            // Leaves a moment after the lookup for layout and painting to catch up.
            QTest::qWait(50);
            return std::unique_ptr<QWidget>(std::move(sheet));
        }, QSize(620, 660));
        for (const Screenshot& image : images) {
            SCOPED_TRACE((shot.name + image.suffix()).toStdString());
            // The results lie on the text background of the appearance.
            const QColor bottom = pixelAt(image.image, QPoint(image.image.width() / 2, image.image.height() - 6));
            EXPECT_EQ(bottom.lightness() < 128, image.dark);
            if (shot.name == QStringLiteral("WordStudy-limit")) {
                EXPECT_TRUE(hasRedInk(image.image));
            }
        }
    }
}
