#pragma once

#include "reader/CommentaryPane.h"
#include "reader/CommentaryUnitRow.h"
#include "reader/EntryText.h"
#include "reader/PaneList.h"
#include "reader/PaneSplit.h"
#include "reader/PaneWeights.h"
#include "reader/ReaderState.h"
#include "reader/ReaderView.h"
#include "reader/ReadingTextView.h"
#include "state/AnnotationStore.h"
#include "state/ReaderPreferences.h"
#include "support/SampleLibraryStore.h"
#include "views/InterfaceLanguage.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QScrollArea>
#include <QTextDocument>

#include <cmath>

#include <memory>
#include <random>
#include <sstream>

namespace readerRuns {

inline const QStringList commentaries{QStringLiteral("quenor"), QStringLiteral("lumask"), QStringLiteral("brisken"),
                                      QStringLiteral("orvatt")};

inline void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A copy of the text a reading view shows, laid out apart from the view and
// its caches at the width the view shows it at.
inline std::unique_ptr<QTextDocument> layOutCopy(const ReadingTextView& view)
{
    std::unique_ptr<QTextDocument> copy(view.document()->clone());
    copy->setTextWidth(view.viewport()->width());
    // Laid out whole now: its lines exist only once asked for its size.
    copy->size();
    return copy;
}

// Mid-drag, before the texts out of sight have caught up: each text in sight
// is already tall enough for its own lines at its width.
inline void expectTextsInSightWhole(ReaderView& reader, const std::string& context)
{
    for (QScrollArea* area : reader.paneAreas()) {
        const CommentaryPane* pane = area->findChild<CommentaryPane*>();
        ASSERT_NE(pane, nullptr);
        for (CommentaryUnitRow* row : pane->rows()) {
            const ReadingTextView& view = *row->text()->textView();
            const QRect shown(view.mapTo(area->viewport(), QPoint(0, 0)), view.size());
            if (!row->isVisible() || !shown.intersects(area->viewport()->rect()))
                continue;
            EXPECT_GE(view.viewport()->height(), int(std::ceil(layOutCopy(view)->size().height())))
                << context << " mid-drag: " << pane->paneID().toStdString() << " unit " << row->unitID()
                << " is cut short";
        }
    }
}

} // namespace readerRuns

// Readers over the sample library made and changed at random from a seed, as
// a reader varies them: window sizes, languages, pinned panes, divider places,
// text sizes and spacings, notes; a failure names the seed and every step.
class RandomReader : public SampleLibraryStore {
protected:
    std::mt19937 random{seed()};

    static unsigned seed()
    {
        // Another seed to explore; a failure names the one it ran with.
        bool ok = false;
        const unsigned given = qEnvironmentVariableIntValue("SORVIK_ROWS_SEED", &ok);
        return ok ? given : 26u;
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random); }

    QSize windowSize() { return {between(900, 1800), between(600, 1200)}; }

    // One to four commentaries pinned in a random order, `first` (when given) leftmost.
    void pinSome(const std::optional<QString>& first = std::nullopt)
    {
        QStringList ids = readerRuns::commentaries;
        std::shuffle(ids.begin(), ids.end(), random);
        ids.resize(between(1, 4));
        defaults.setValue(PaneList::key, PaneList::join(first ? PaneList::makeFirst(ids, *first) : ids));
    }

    void weighPanes()
    {
        PaneWeights::Map weights;
        for (const QString& id : readerRuns::commentaries)
            weights.insert(id, std::uniform_real_distribution<double>(0.5, 2.0)(random));
        defaults.setValue(PaneWeights::key, PaneWeights::stored(weights));
    }

    void chooseText()
    {
        ReaderConfiguration configuration = store->preferences()->configuration();
        configuration.matnSize = between(18, 64);
        configuration.commentarySize = between(16, 52);
        configuration.lineSpacing = between(0, 30);
        configuration.showReferences = chance(0.8);
        store->preferences()->setConfiguration(configuration);
    }

    // A note on a word of each shown unit (and the matn), about half of them:
    // a note gives a wide enough entry its margin.
    void noteSome()
    {
        QList<std::pair<AnnotationTarget, QString>> texts;
        if (const std::optional<Passage> passage = store->passage())
            texts.append({AnnotationTarget{QStringLiteral("passage"), passage->id}, passage->text});
        for (const Commentary& unit : store->commentaries())
            texts.append({AnnotationTarget{QStringLiteral("unit"), unit.id}, unit.displayText()});
        for (const auto& [target, text] : texts) {
            if (text.size() < 8 || !chance(0.5))
                continue;
            const TextRange range{between(0, int(text.size()) - 6), 4};
            store->annotations()->addNote(target, store->passage()->id, range, text.mid(range.start, range.length),
                                          QStringLiteral("ملاحظة"), TextPlace{QStringLiteral("matn"), 1, 1});
        }
    }

    // A reader of a random size, language, pinned panes, divider places and
    // text, at the passage, notes on about half of its texts.
    // What the next readers are made with besides the store and the settings.
    ReaderFactories factories;

    std::unique_ptr<ReaderView> randomReader(qint64 passage, std::ostringstream& steps)
    {
        const AppLanguage language = chance(0.5) ? AppLanguage::arabic : AppLanguage::english;
        AppLanguages::setCurrent(language);
        applyInterfaceLanguage(language);
        weighPanes();
        chooseText();
        QCoro::waitFor(store->open(passage));
        if (chance(0.5))
            noteSome();
        auto reader = std::make_unique<ReaderView>(*store, defaults, factories);
        const QSize size = windowSize();
        reader->resize(size);
        reader->show();
        readerRuns::settle();
        steps << (language == AppLanguage::arabic ? "ar" : "en") << " " << size.width() << "x" << size.height()
              << " panes " << reader->state().panesRaw().toStdString() << textSettings() << " at " << passage;
        return reader;
    }

    std::string textSettings() const
    {
        const ReaderConfiguration configuration = store->preferences()->configuration();
        std::ostringstream text;
        text << " text " << configuration.matnSize << "/" << configuration.commentarySize << "/"
             << configuration.lineSpacing << (configuration.showReferences ? "" : " no references");
        return text.str();
    }

    // A divider moved with the mouse, the panes around it resized live.
    void dragDivider(ReaderView& reader, std::ostringstream& steps)
    {
        PaneSplit* split = reader.split();
        if (!split || split->ids().size() < 2)
            return;
        const int index = between(0, int(split->ids().size()) - 2);
        QWidget* divider = split->divider(index);
        const QPointF origin = divider->mapToGlobal(QPointF(5, 50));
        QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(5, 50));
        // Now and then as far as it goes, to the other pane's minimum.
        const int moved = chance(0.2) ? (chance(0.5) ? -2000 : 2000) : between(-300, 300);
        for (const int x : {moved / 3, moved}) {
            const QPointF global = origin + QPointF(x, 0);
            QMouseEvent event(QEvent::MouseMove, divider->mapFromGlobal(global), global, Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(divider, &event);
            readerRuns::settle();
            readerRuns::expectTextsInSightWhole(reader, steps.str() + " divider " + std::to_string(index) + " at " +
                                                            std::to_string(x));
        }
        QTest::mouseRelease(divider, Qt::LeftButton, {}, divider->mapFromGlobal(origin + QPointF(moved, 0)).toPoint());
        steps << " divider " << index << " moved " << moved;
    }

    // One change a reader makes while a passage is shown; while paging
    // through a source, one that leaves the passage and the first pane be.
    void changeSomething(ReaderView& reader, qint64 passage, std::ostringstream& steps, bool paging = false)
    {
        switch (between(0, 5)) {
        case 0: {
            const QSize size = windowSize();
            reader.resize(size);
            steps << " resized to " << size.width() << "x" << size.height();
            break;
        }
        case 1:
            dragDivider(reader, steps);
            break;
        case 2: {
            // A pane closed and pinned again, or other panes pinned.
            const QStringList ids = reader.state().panes();
            if (ids.size() > 1 || paging) {
                reader.state().unpin(ids.constFirst());
                readerRuns::settle();
                reader.state().pin(ids.constFirst());
                steps << " " << ids.constFirst().toStdString() << " closed and reopened";
            } else {
                pinSome();
                steps << " panes " << reader.state().panesRaw().toStdString();
            }
            break;
        }
        case 3:
            chooseText();
            steps << textSettings();
            break;
        case 4:
            // The passage before, whose kept rows are shown again, maybe at another width.
            if (passage > 1 && !paging) {
                if (chance(0.5)) {
                    const QSize size = windowSize();
                    reader.resize(size);
                    readerRuns::settle();
                    steps << " resized to " << size.width() << "x" << size.height();
                }
                QCoro::waitFor(store->open(passage - 1));
                steps << " back to " << passage - 1;
            }
            break;
        default:
            noteSome();
            steps << " notes added";
            break;
        }
    }
};

