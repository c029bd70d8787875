#include "reader/ReaderView.h"
#include "reader/Tone.h"
#include "state/StudyStore.h"
#include "support/SampleLibraryStore.h"
#include "support/widgets/Screenshots.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// The reader over the shipped sample library at its first passage.
class ReaderScreenshots : public SampleLibraryStore {
protected:
    void SetUp() override
    {
        SampleLibraryStore::SetUp();
        QCoro::waitFor(store->open(qint64(1)));
    }

    std::unique_ptr<QWidget> reader(const ReaderFactories& factories = {})
    {
        auto view = std::make_unique<ReaderView>(*store, defaults, factories);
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
    ASSERT_TRUE(store->passage());
    checkPapers(takeScreenshots(QStringLiteral("reader-wide"), [this] { return reader(); }, {1280, 800}),
                {640, 12}, {320, 790});
    checkPapers(takeScreenshots(QStringLiteral("reader-narrow"), [this] { return reader(); }, {600, 900}),
                {300, 12}, {300, 890});
}

TEST_F(ReaderScreenshots, WithTheChatExpanded)
{
    // A stand-in for the expanded chat panel: its header bar over the
    // expanded part of the height the reader gives it.
    ReaderFactories factories;
    factories.chatPanel = [](StudyStore&, QWidget* parent) {
        auto* panel = new QWidget(parent);
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::Base);
        ChatPanelHandle handle;
        handle.widget = panel;
        handle.setExpandedHeight = [panel](int height) { panel->setFixedHeight(48 + height); };
        return handle;
    };
    // 820 high: the panel takes 468, the panes a third of the 820, the matn the rest.
    checkPapers(takeScreenshots(QStringLiteral("reader-chat"), [&] { return reader(factories); }, {1280, 820}),
                {640, 12}, {20, 345});
}
