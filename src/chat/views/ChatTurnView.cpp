/*
 * Shows one chat turn as a column of its reading position, question, answer blocks with their
 * citations, and error. Everything is built once in the constructor from the turn it is given, and
 * a copy is kept. Clicks leave as signals carrying the evidence and quote or the question, and
 * shows() compares another turn with the copy to tell whether this widget still matches it.
 */
#include "chat/views/ChatTurnView.h"

#include "chat/IsolatedParagraphs.h"
#include "chat/views/ChatLabels.h"
#include "chat/views/ChatText.h"
#include "chat/views/CitationButton.h"
#include "settings/AppLanguage.h"
#include "views/Layouts.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Returns the untranslated key; whoever displays it passes it through L(), as the constructor
// does.
QString ChatTurnView::insufficientText()
{
    return QStringLiteral("The retrieved text does not establish a complete answer. Try a specific phrase, commentary, "
                          "or printed page.");
}

ChatTurnView::ChatTurnView(const StudyChatTurn& turn, QWidget* parent) : QWidget(parent), m_turn(turn)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(18);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    outer->addLayout(column);
    outer->addWidget(horizontalDivider(this));

    m_context = chatInterfaceLabel(turn.contextLabel, TextStyle::caption2, true, this);
    column->addWidget(m_context);
    m_question = chatTextLabel(turn.question, TextStyle::body, false, this);
    // Starts from the font the style has just set, so only the weight changes.
    QFont semibold = m_question->font();
    semibold.setWeight(QFont::DemiBold);
    m_question->setFont(semibold);
    column->addWidget(m_question);

    if (turn.answer) {
        const ChatAnswer& answer = *turn.answer;
        for (const ChatAnswerBlock& block : answer.blocks) {
            auto* blockLayout = new QVBoxLayout;
            blockLayout->setSpacing(6);
            // Shown with every paragraph isolated, laid out by the direction
            // of the text as the model wrote it.
            ChatText* text = chatTextLabel(isolatedParagraphs(block.text), TextStyle::body, false, this);
            // chatTextLabel judged the isolated text; this judges the original, and can only turn
            // the layout to right to left.
            if (block.text.isRightToLeft())
                text->setLayoutDirection(Qt::RightToLeft);
            // A block's citations sit on the side its text starts from. The side
            // is given as left or right: a leading side would be read by each
            // button's own direction, which is its title's.
            const Qt::Alignment side = (block.text.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
            m_blocks.append(text);
            blockLayout->addWidget(text);
            for (const ChatCitation& citation : block.citations) {
                const auto evidence = std::find_if(answer.evidence.cbegin(), answer.evidence.cend(),
                                                   [&](const ChatEvidence& e) { return e.id == citation.evidenceID; });
                // A citation whose evidence is not in the answer gets no button, and the rest
                // still do. Positions in m_citations therefore need not match those in the block.
                if (evidence == answer.evidence.cend())
                    continue;
                auto* button = new CitationButton(evidence->citation(), TextStyle::caption, this);
                // Copied for the click handler, because the iterator points into the caller's
                // turn, which may be gone by then.
                const ChatEvidence chosen = *evidence;
                const QString quote = citation.quote;
                connect(button, &CitationButton::clicked, this, [this, chosen, quote] { Q_EMIT citationChosen(chosen, quote); });
                m_citations.append(button);
                blockLayout->addWidget(button, 0, side);
            }
            column->addLayout(blockLayout);
        }
        if (answer.insufficientEvidence) {
            m_insufficient = chatTextLabel(L(insufficientText()), TextStyle::callout, true, this);
            column->addWidget(m_insufficient);
        }
    }
    // Tested apart from the answer, so a turn carrying both would show both.
    if (turn.error) {
        m_error = chatTextLabel(*turn.error, TextStyle::callout, true, this);
        column->addWidget(m_error);
        QToolButton* reuse = borderlessButton(L("Use question again"), TextStyle::caption, this);
        connect(reuse, &QToolButton::clicked, this, [this] { Q_EMIT questionReused(m_turn.question); });
        m_reuse = reuse;
        column->addWidget(reuse, 0, Qt::AlignLeading);
    }
}

// Compares field by field because a turn has no equality. A waiting turn that gains an answer
// keeps its id but no longer matches, as an empty optional differs from a filled one. A new field
// that the constructor draws must be added here, or its changes go unnoticed.
bool ChatTurnView::shows(const StudyChatTurn& turn) const
{
    return turn.id == m_turn.id && turn.question == m_turn.question && turn.contextLabel == m_turn.contextLabel
        && turn.answer == m_turn.answer && turn.error == m_turn.error;
}
