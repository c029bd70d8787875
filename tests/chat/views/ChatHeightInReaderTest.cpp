#include "app/ReaderChatPanel.h"
#include "chat/StudyChatStore.h"
#include "chat/StudyChatTurn.h"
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
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>
#include <utility>

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

QRect placed(const QWidget& part, const QWidget& in)
{
    return {part.mapTo(&in, QPoint(0, 0)), part.size()};
}

// How the chat came to show its empty state.
enum class Opening { leftOpen, byClick, byNewChat };

std::string name(Opening opening)
{
    switch (opening) {
    case Opening::leftOpen:
        return "left open";
    case Opening::byClick:
        return "opened by a click";
    case Opening::byNewChat:
        return "emptied by New Chat";
    }
    return {};
}

// A question that ended before it was answered.
StudyChatTurn askedBefore()
{
    StudyChatTurn turn;
    turn.id = QUuid::createUuid();
    turn.question = QStringLiteral("What does the first line mean?");
    turn.contextLabel = QStringLiteral("Matn 1:1");
    turn.error = QStringLiteral("Stopped");
    return turn;
}

class ChatHeightInReader : public SampleLibraryStore {
protected:
    void TearDown() override
    {
        store->chat()->setExpanded(false);
        applyInterfaceLanguage(AppLanguage::english);
        SampleLibraryStore::TearDown();
    }
};

} // namespace

// The study chat opened under four panes on the screens most laptops have,
// before chat consent is given, as it was left open, by a click on its
// header or emptied by New Chat: its privacy note, its composer and the
// empty chat's suggestion are whole, above a passage with an editorial note
// as above one without, in either language. The reader is as large as the main window leaves it there
// under a window manager: the window 100 px narrower than the screen and 25 px
// lower, less the sidebar, the menu bar and the tool bar.
TEST_F(ChatHeightInReader, TheConsentNoteTheComposerAndTheSuggestionShowWholeOnCommonScreens)
{
    defaults.setValue(PaneList::key, QStringLiteral("quenor,lumask,brisken,orvatt"));
    Consents::set(Consent::studyChat, false, defaults);
    ReaderFactories factories;
    factories.chatPanel = readerChatPanel;
    const qint64 passages = store->statistics()->passages;
    bool withNote = false;
    bool withoutNote = false;
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::arabic}) {
        store->setLanguage(language);
        AppLanguages::setCurrent(language);
        applyInterfaceLanguage(language);
        for (const QSize screen : {QSize(1280, 800), QSize(1366, 768), QSize(1600, 900)}) {
            // The chat opened afresh or emptied over one passage of either kind.
            bool openedWithNote = false;
            bool openedWithoutNote = false;
            for (qint64 passage = 1; passage <= passages; ++passage) {
                QCoro::waitFor(store->open(passage));
                ASSERT_TRUE(store->passage());
                bool& opened = store->passage()->editorialNote.isEmpty() ? openedWithoutNote : openedWithNote;
                QList<Opening> openings{Opening::leftOpen};
                if (!std::exchange(opened, true))
                    openings << Opening::byClick << Opening::byNewChat;
                (store->passage()->editorialNote.isEmpty() ? withoutNote : withNote) = true;
                for (const Opening opening : openings) {
                    store->chat()->setExpanded(opening != Opening::byClick);
                    store->chat()->setTurns(opening == Opening::byNewChat ? QList<StudyChatTurn>{askedBefore()}
                                                                          : QList<StudyChatTurn>{});
                    ReaderView reader(*store, defaults, factories);
                    reader.resize(screen.width() - 100 - 254, screen.height() - 25 - 38);
                    reader.show();
                    settle();
                    const std::string where = AppLanguages::rawValue(language).toStdString() + " " +
                                              std::to_string(screen.width()) + "x" + std::to_string(screen.height()) +
                                              " passage " + std::to_string(passage) + " " + name(opening);
                    auto* panel = reader.findChild<StudyChatPanel*>();
                    ASSERT_TRUE(panel) << where;
                    if (opening == Opening::byClick) {
                        ASSERT_FALSE(panel->expandedPart()->isVisible()) << where;
                        QTest::mouseClick(panel->toggleButton(), Qt::LeftButton);
                        settle();
                    }
                    if (opening == Opening::byNewChat) {
                        ASSERT_FALSE(panel->emptyState()->isVisible()) << where;
                        QTest::mouseClick(panel->newChatButton(), Qt::LeftButton);
                        settle();
                    }
                    ASSERT_TRUE(panel->isVisible()) << where;
                    ASSERT_TRUE(panel->expandedPart()->isVisible()) << where;
                    EXPECT_TRUE(reader.rect().contains(placed(*panel, reader)))
                        << where << ": the panel runs off the reader";

                    QWidget* card = panel->consentCard();
                    ASSERT_TRUE(card->isVisible()) << where;
                    auto* note = card->findChild<QLabel*>();
                    ASSERT_TRUE(note) << where;
                    const int noteLines = wrappedLinesHeight(note->text(), note->font(), note->contentsRect().width(),
                                                             QTextOption::WordWrap);
                    EXPECT_GE(note->contentsRect().height(), noteLines)
                        << where << ": the privacy note's lines are cut off";
                    EXPECT_TRUE(placed(*panel->expandedPart(), *panel).contains(placed(*card, *panel))) << where;
                    EXPECT_TRUE(card->rect().contains(placed(*note, *card))) << where;
                    EXPECT_TRUE(placed(*panel->expandedPart(), *panel)
                                    .contains(placed(*panel->composer()->parentWidget(), *panel)))
                        << where << ": the composer is cut off";

                    // Where the transcript shows them, as it shows them now: the
                    // empty chat's title, its text and its suggestion.
                    QWidget* shown = panel->transcript()->viewport();
                    ASSERT_TRUE(panel->suggestionButton()->isVisible()) << where;
                    const std::pair<const QWidget*, const char*> parts[] = {
                        {panel->emptyState(), "the empty state"}, {panel->suggestionButton(), "the suggestion"}};
                    for (const auto& [part, what] : parts) {
                        const QRect at = placed(*part, *shown);
                        EXPECT_TRUE(shown->rect().contains(at))
                            << where << ": " << what << " stands at " << at.top() << ".."
                            << at.bottom() << " of a transcript " << shown->height() << " px high";
                    }
                    EXPECT_TRUE(placed(*panel->expandedPart(), *panel).contains(placed(*shown, *panel))) << where;

                    if (HasFailure())
                        return;
                }
            }
        }
    }
    EXPECT_TRUE(withNote && withoutNote) << "the sample library has passages with a note and without";
}
