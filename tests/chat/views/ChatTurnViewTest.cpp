/*
 * Checks that a citation button lies on the side where its paragraph starts, whatever the
 * direction of the interface or of the cited title. One test compares the button's position with
 * the drawn text in eight combinations. The other looks for the citation's ink in the screenshots,
 * and learns where to look from a second view laid out in the same language. Both build their
 * turns with `answeredTurn` and place them with `transcriptOf`, and the language has to be set
 * before the widgets are made.
 */
#include "chat/views/ChatTurnView.h"
#include "chat/views/ChatText.h"
#include "chat/views/CitationButton.h"
#include "settings/AppLanguage.h"
#include "support/widgets/Ink.h"
#include "support/widgets/Screenshots.h"
#include "views/InterfaceLanguage.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The paragraphs and titles are short on purpose: the tests tell left from right by the middle of
// the view, so a line must end before reaching it.
const QString latinParagraph = QStringLiteral("Purity is a condition of prayer.");
const QString arabicParagraph = QStringLiteral("الطهارة شرط لصحة الصلاة.");
const QString arabicTitle = QStringLiteral("متن تالفيرا");
const QString latinTitle = QStringLiteral("Talvera's Matn");

// A block of the paragraph citing one work of the title.
ChatAnswerBlock citingBlock(const QString& paragraph, const QString& evidenceID)
{
    return {paragraph, {{evidenceID, QStringLiteral("الطهارة شرط")}}};
}

ChatEvidence work(const QString& id, const QString& title)
{
    ChatEvidence item;
    item.id = id;
    item.sourceID = QStringLiteral("quenor");
    item.title = title;
    item.volume = 1;
    item.page = 3;
    item.text = QStringLiteral("الطهارة شرط لصحة الصلاة.");
    return item;
}

// Makes one block and one work for each pair, joined by a shared id. The id is taken before the
// block is appended, so the first pair gets C1 and four pairs end at C4.
StudyChatTurn answeredTurn(const QList<std::pair<QString, QString>>& paragraphsAndTitles)
{
    ChatAnswer answer;
    for (const auto& [paragraph, title] : paragraphsAndTitles) {
        const QString id = QStringLiteral("C%1").arg(answer.blocks.size() + 1);
        answer.blocks.append(citingBlock(paragraph, id));
        answer.evidence.append(work(id, title));
    }
    return {QUuid::createUuid(), QStringLiteral("ما حكم الطهارة؟"), QStringLiteral("كتاب الطهارة · Matn 1:3"), answer,
            std::nullopt};
}

// The turn inside the transcript's margins, as the chat panel shows it.
std::unique_ptr<QWidget> transcriptOf(const StudyChatTurn& turn)
{
    auto host = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(host.get());
    column->setContentsMargins(16, 16, 16, 16);
    // Adding the view to the host's layout makes it a child of the host, which then deletes it.
    column->addWidget(new ChatTurnView(turn));
    // The stretch takes the spare height, so the turn keeps its own height at the top.
    column->addStretch(1);
    return host;
}

class ChatTurnViewTest : public ::testing::Test {
protected:
    // The language outlasts the widgets, so English is put back for the tests that follow.
    void TearDown() override { speak(AppLanguage::english); }

    static void speak(AppLanguage language)
    {
        AppLanguages::setCurrent(language);
        applyInterfaceLanguage(language);
    }

    // The attribute must be set before `show()`. The host is then laid out as a shown widget
    // without a window appearing, and the events run here let the positions be read by the caller.
    static std::unique_ptr<QWidget> shown(const StudyChatTurn& turn, const QSize& size)
    {
        std::unique_ptr<QWidget> host = transcriptOf(turn);
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        host->show();
        QCoreApplication::processEvents();
        return host;
    }

    // The screenshots and the hidden views share this size; otherwise positions read from one
    // would not fit the other.
    static constexpr QSize size{640, 440};
};

struct SideCase {
    const char* name;
    AppLanguage language;
    QString paragraph;
    QString title;
};

// A citation starts where its paragraph starts, by the paragraph's own
// direction, whatever the interface's and the title's.
TEST_F(ChatTurnViewTest, EachCitationSitsOnTheLeadingSideOfItsParagraph)
{
    // Two interface languages, two paragraph directions and two title scripts make eight cases.
    // The expected side changes only with the paragraph.
    const QList<SideCase> cases = {
        {"English interface, English paragraph, Arabic title", AppLanguage::english, latinParagraph, arabicTitle},
        {"English interface, English paragraph, Latin title", AppLanguage::english, latinParagraph, latinTitle},
        {"English interface, Arabic paragraph, Arabic title", AppLanguage::english, arabicParagraph, arabicTitle},
        {"English interface, Arabic paragraph, Latin title", AppLanguage::english, arabicParagraph, latinTitle},
        {"Arabic interface, English paragraph, Arabic title", AppLanguage::arabic, latinParagraph, arabicTitle},
        {"Arabic interface, English paragraph, Latin title", AppLanguage::arabic, latinParagraph, latinTitle},
        {"Arabic interface, Arabic paragraph, Arabic title", AppLanguage::arabic, arabicParagraph, arabicTitle},
        {"Arabic interface, Arabic paragraph, Latin title", AppLanguage::arabic, arabicParagraph, latinTitle},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        speak(c.language);
        const std::unique_ptr<QWidget> host = shown(answeredTurn({{c.paragraph, c.title}}), size);
        ChatTurnView* view = host->findChild<ChatTurnView*>();
        ASSERT_EQ(view->citationButtons().size(), 1);
        ChatText* paragraph = view->blockLabels().first();
        // The label may be wider than its text, so the edges come from the first and last columns
        // that carry ink. They are then moved into the view's coordinates to be compared with the
        // button.
        const std::optional<std::pair<int, int>> ink = inkColumns(*paragraph);
        ASSERT_TRUE(ink);
        const int textLeft = paragraph->mapTo(view, QPoint(ink->first, 0)).x();
        const int textRight = paragraph->mapTo(view, QPoint(ink->second, 0)).x();
        const QRect button = view->citationButtons().first()->geometry();
        // The paragraph is short: its text and the citation share one edge
        // and leave the far side of the turn blank.
        if (c.paragraph == arabicParagraph) {
            // A right-to-left paragraph must begin in the right half and share its right edge with
            // the button, within 6 pixels. The other branch mirrors this on the left.
            EXPECT_GT(textLeft, view->width() / 2);
            EXPECT_NEAR(button.right(), textRight, 6);
        } else {
            EXPECT_LT(textRight, view->width() / 2);
            EXPECT_NEAR(button.left(), textLeft, 6);
        }
        // A button stretched across the turn would touch both edges and pass either branch above,
        // so its width is limited too.
        EXPECT_LT(button.width(), view->width() / 2);
    }
}

TEST_F(ChatTurnViewTest, CitationSideScreenshots)
{
    // Each paragraph direction appears with each title script, so one picture holds all four
    // pairings.
    const StudyChatTurn turn = answeredTurn({{latinParagraph, arabicTitle},
                                             {arabicParagraph, latinTitle},
                                             {latinParagraph, latinTitle},
                                             {arabicParagraph, arabicTitle}});
    const QList<Screenshot> shots = takeScreenshots(
        QStringLiteral("chat-citation-side"), [&] { return transcriptOf(turn); }, size);
    ASSERT_EQ(shots.size(), 4);
    for (const Screenshot& shot : shots) {
        SCOPED_TRACE(shot.suffix().toStdString());
        // Where the citations lie, from the same view laid out in the shot's language.
        speak(shot.language);
        // A picture holds no widgets to ask, so the same turn is laid out again at the same size
        // and its buttons tell where to look.
        const std::unique_ptr<QWidget> twin = shown(turn, size);
        const QList<CitationButton*> buttons = twin->findChild<ChatTurnView*>()->citationButtons();
        // Each block has one citation, so button `i` belongs to block `i`.
        ASSERT_EQ(buttons.size(), turn.answer->blocks.size());
        const qreal ratio = shot.image.devicePixelRatio();
        for (qsizetype i = 0; i < turn.answer->blocks.size(); ++i) {
            const QRect band(buttons[i]->mapTo(twin.get(), QPoint(0, 0)), buttons[i]->size());
            // The strip takes the button's height but the full width of the picture, so a citation
            // on the wrong side is still found. Widget positions are multiplied by the pixel
            // ratio: at a ratio of 2, a button at 50 with height 30 gives a strip at 100 with
            // height 60.
            const QRect row(0, int(band.top() * ratio), shot.image.width(), int(band.height() * ratio));
            const std::optional<std::pair<int, int>> ink = inkColumns(shot.image.copy(row));
            ASSERT_TRUE(ink) << "citation " << i;
            // The ink's inner edge is compared with the middle, so the whole citation has to lie
            // in its half, not just a part of it.
            if (turn.answer->blocks[i].text.isRightToLeft())
                EXPECT_GT(ink->first, shot.image.width() / 2) << "citation " << i;
            else
                EXPECT_LT(ink->second, shot.image.width() / 2) << "citation " << i;
        }
    }
}

} // namespace
