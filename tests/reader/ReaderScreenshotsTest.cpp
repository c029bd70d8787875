#include "RandomReader.h"

#include "reader/CommentaryPane.h"
#include "reader/CommentaryUnitRow.h"
#include "reader/EntryText.h"
#include "reader/NoteCard.h"
#include "reader/PaneList.h"
#include "reader/ReaderView.h"
#include "reader/Tone.h"
#include "state/AnnotationStore.h"
#include "state/StudyStore.h"
#include "support/SampleLibraryStore.h"
#include "support/widgets/Screenshots.h"

#include <QCoreApplication>

#include <cmath>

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

TEST_F(ReaderScreenshots, FourPanes)
{
    // The fourth passage of the first chapter, every commentary pinned.
    defaults.setValue(PaneList::key, QStringLiteral("quenor,lumask,brisken,orvatt"));
    QCoro::waitFor(store->open(qint64(4)));
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("reader-four-panes"), [this] {
        auto view = reader();
        view->resize(1280, 800);
        view->show();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // Every unit whole in its pane, however narrow: as tall as its text
        // laid out anew at the width it is shown at.
        for (const CommentaryPane* pane : view->findChildren<CommentaryPane*>())
            for (const CommentaryUnitRow* row : pane->rows()) {
                const ReadingTextView& text = *row->text()->textView();
                const std::unique_ptr<QTextDocument> laid = readerRuns::layOutCopy(text);
                const int bottom = int(std::ceil(laid->size().height()));
                EXPECT_GE(text.viewport()->height(), bottom) << row->unitID();
                // Its last line not cut off by the entry or the row around it.
                for (const QWidget* holder : {static_cast<const QWidget*>(row->text()), static_cast<const QWidget*>(row)})
                    EXPECT_LE(text.viewport()->mapTo(holder, QPoint(0, bottom)).y(), holder->height()) << row->unitID();
            }
        return view;
    }, {1280, 800});
    // The first and the last pane's paper along the bottom.
    checkPapers(shots, {640, 12}, {20, 790});
}

TEST_F(ReaderScreenshots, MarginNotesAddedWhileShown)
{
    defaults.setValue(PaneList::key, QStringLiteral("quenor"));
    QList<QRect> cards;
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("margin-notes-added"), [&] {
        // A copy: each removal replaces the store's list.
        const QList<Annotation> earlier = store->annotations()->all();
        for (const Annotation& note : earlier)
            store->annotations()->remove(note.uuid);
        auto view = reader();
        view->resize(1280, 800);
        view->show();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        const CommentaryUnitRow* row = view->findChild<CommentaryPane*>()->rows().constFirst();
        const Commentary unit = store->commentaries().constFirst();
        const QString text = row->text()->content().text;
        for (const auto& [from, note] : {std::pair{0, QStringLiteral("أول الشرح")},
                                         std::pair{int(text.size()) - 12, QStringLiteral("Read with the matn.")}}) {
            const TextRange range{from, 6};
            store->annotations()->addNote(row->text()->content().target, store->passage()->id, range,
                                          text.mid(range.start, range.length), note,
                                          TextPlace{unit.sourceID, unit.volume, unit.page});
        }
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(row->text()->isMarginShown());
        cards.clear();
        for (const NoteCard* card : row->text()->margin()->findChildren<NoteCard*>()) {
            EXPECT_TRUE(card->isVisible());
            cards.append(QRect(card->mapTo(view.get(), QPoint(0, 0)), card->size()));
        }
        return view;
    }, {1280, 800});
    ASSERT_EQ(shots.size(), 4);
    ASSERT_EQ(cards.size(), 2);
    for (const Screenshot& shot : shots)
        for (const QRect& card : cards) {
            // The card's tint, not the pane's paper, inside its corner.
            const QColor inside = pixelAt(shot.image, card.topLeft() + QPoint(4, card.height() / 2));
            EXPECT_NE(inside.rgb(), Tones::paperA.resolve(shot.dark).rgb()) << shot.suffix().toStdString();
        }
}
