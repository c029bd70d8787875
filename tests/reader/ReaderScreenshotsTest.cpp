#include "reader/MatnBlock.h"
#include "reader/ReaderView.h"
#include "reader/Tone.h"
#include "state/AppAppearance.h"
#include "state/AppLanguage.h"
#include "state/StudyStore.h"
#include "support/widgets/Screenshots.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// The reader over the shipped sample library at its first passage.
class ReaderScreenshots : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    std::unique_ptr<StudyStore> store = [this] {
        StudyStore::Services services = StudyStore::Services::standard();
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        auto made = std::make_unique<StudyStore>(defaults, services);
        QCoro::waitFor(made->start());
        QCoro::waitFor(made->open(qint64(1)));
        return made;
    }();

    void TearDown() override
    {
        store.reset();
        AppLanguages::setCurrent(AppLanguage::english);
        AppAppearances::apply(AppAppearance::system);
    }

    std::unique_ptr<QWidget> reader()
    {
        auto view = std::make_unique<ReaderView>(*store, defaults, ReaderFactories{});
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        return view;
    }

    // The matn's and the first pane's paper at points no text covers.
    void checkPapers(const QList<Screenshot>& shots, QPoint matn, QPoint pane)
    {
        ASSERT_EQ(shots.size(), 4);
        for (const Screenshot& shot : shots) {
            EXPECT_EQ(pixelAt(shot.image, matn), Tones::matnPaper.resolve(shot.dark)) << shot.suffix().toStdString();
            EXPECT_EQ(pixelAt(shot.image, pane), Tones::paperA.resolve(shot.dark)) << shot.suffix().toStdString();
        }
    }
};

} // namespace

TEST_F(ReaderScreenshots, WideAndNarrow)
{
    ASSERT_EQ(store->error(), std::nullopt);
    ASSERT_TRUE(store->passage());
    checkPapers(takeScreenshots(QStringLiteral("reader-wide"), [this] { return reader(); }, {1280, 800}),
                {640, 12}, {320, 790});
    checkPapers(takeScreenshots(QStringLiteral("reader-narrow"), [this] { return reader(); }, {600, 900}),
                {300, 12}, {300, 890});
}
