/*
 * Lays out the whole reader with the study chat open and checks by geometry that nothing in the
 * chat is cut off, for each pairing of two languages, three screen sizes and the sample library's
 * passages. The pane list and the refused consent are put in the settings first. The store then
 * carries the open passage and the chat's expanded state into a reader built anew for each
 * combination. The checks work inwards, from the panel in the reader to the note in its card.
 */
#include "chat/StudyChatStore.h"
#include "chat/views/ChatComposer.h"
#include "chat/views/StudyChatPanel.h"
#include "reader/PaneList.h"
#include "reader/ReaderView.h"
#include "settings/Consent.h"
#include "support/SampleLibraryStore.h"
#include "views/InterfaceLanguage.h"
#include "WrappedLines.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <memory>

namespace {

// Handling one event can post another, as layouts do, so several rounds are run; the fixed number
// keeps the wait bounded.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// Gives the rectangle of `part` in the coordinates of `in`, which must be one of its ancestors for
// `mapTo` to work.
QRect placed(const QWidget& part, const QWidget& in)
{
    return {part.mapTo(&in, QPoint(0, 0)), part.size()};
}

class ChatHeightInReader : public SampleLibraryStore {
protected:
    void TearDown() override
    {
        applyInterfaceLanguage(AppLanguage::english);
        SampleLibraryStore::TearDown();
    }
};

} // namespace

// The study chat opened under four panes on the screens most laptops have,
// before chat consent is given: its privacy note and its composer are whole,
// above a passage with an editorial note as above one without, in either
// language. The reader is as large as the main window leaves it there under
// a window manager: the window 100 px narrower than the screen and 25 px
// lower, less the sidebar, the menu bar and the tool bar.
TEST_F(ChatHeightInReader, TheConsentNoteAndTheComposerShowWholeOnCommonScreens)
{
    defaults.setValue(PaneList::key, QStringLiteral("quenor,lumask,brisken,orvatt"));
    // The consent card measured below is expected only while this consent is not given.
    Consents::set(Consent::studyChat, false, defaults);
    ReaderFactories factories;
    // The reader gets the panel together with two callbacks, one for the panes and one for the
    // height. They hold a plain pointer to the panel, so they are of use only while it lives.
    factories.chatPanel = [](StudyStore& store, QWidget* parent) {
        auto* panel = new StudyChatPanel(store, parent);
        return ChatPanelHandle{panel, [panel](const QStringList& panes) { panel->setPanes(panes); },
                               [panel](int height) { panel->setExpandedHeight(height); }};
    };
    // The count also serves as the last id, which holds while the passages are numbered from 1
    // without gaps; the assertion after opening stops the test at a number that has no passage.
    const qint64 passages = store->statistics()->passages;
    bool withNote = false;
    bool withoutNote = false;
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        store->setLanguage(language);
        AppLanguages::setCurrent(language);
        applyInterfaceLanguage(language);
        for (const QSize screen : {QSize(1280, 800), QSize(1366, 768), QSize(1600, 900)}) {
            for (qint64 passage = 1; passage <= passages; ++passage) {
                QCoro::waitFor(store->open(passage));
                ASSERT_TRUE(store->passage());
                (store->passage()->editorialNote.isEmpty() ? withoutNote : withNote) = true;
                store->chat()->setExpanded(true);
                ReaderView reader(*store, defaults, factories);
                // On the 1280 by 800 screen this gives a reader of 926 by 737.
                reader.resize(screen.width() - 100 - 254, screen.height() - 25 - 38);
                reader.show();
                settle();
                const std::string where = AppLanguages::rawValue(language).toStdString() + " " +
                                          std::to_string(screen.width()) + "x" + std::to_string(screen.height()) +
                                          " passage " + std::to_string(passage);
                auto* panel = reader.findChild<StudyChatPanel*>();
                ASSERT_TRUE(panel) << where;
                ASSERT_TRUE(panel->isVisible()) << where;
                EXPECT_TRUE(reader.rect().contains(placed(*panel, reader))) << where << ": the panel runs off the reader";

                QWidget* card = panel->consentCard();
                ASSERT_TRUE(card->isVisible()) << where;
                auto* note = card->findChild<QLabel*>();
                ASSERT_TRUE(note) << where;
                // The height the wrapped text needs is worked out apart from the label, at the
                // width the label really got. The label may be taller than that but not shorter.
                const int noteLines = wrappedLinesHeight(note->text(), note->font(), note->contentsRect().width(),
                                                         QTextOption::WordWrap);
                EXPECT_GE(note->contentsRect().height(), noteLines)
                    << where << ": the privacy note's lines are cut off";
                EXPECT_TRUE(placed(*panel->expandedPart(), *panel).contains(placed(*card, *panel))) << where;
                EXPECT_TRUE(card->rect().contains(placed(*note, *card))) << where;
                // The composer's parent is measured rather than the composer, so what surrounds
                // the composer there must fit as well.
                EXPECT_TRUE(placed(*panel->expandedPart(), *panel)
                                .contains(placed(*panel->composer()->parentWidget(), *panel)))
                    << where << ": the composer is cut off";

                // One failing combination is enough; going on would repeat much the same messages
                // for the remaining passages and screens.
                if (HasFailure())
                    return;
            }
        }
    }
    // Without this the loops could pass while covering only one of the two layouts.
    EXPECT_TRUE(withNote && withoutNote) << "the sample library has passages with a note and without";
}
