#pragma once

#include "chat/StudyChatTurn.h"

#include <QList>
#include <QWidget>

class ChatText;
class CitationButton;
class QAbstractButton;

// One question of the transcript as it stands: where the reader was, the
// question, then the answer's blocks with a button per citation whose evidence
// the answer holds (and the notice when the evidence falls short), or the
// failure with "Use question again". A turn still waiting shows only its label
// and question. Built for one state of its turn; a changed turn gets a new view.
class ChatTurnView : public QWidget {
    Q_OBJECT
public:
    explicit ChatTurnView(const StudyChatTurn& turn, QWidget* parent = nullptr);

    const QUuid& turnID() const { return m_turn.id; }
    // Whether this view shows that state of its turn.
    bool shows(const StudyChatTurn& turn) const;

    ChatText* contextLabel() const { return m_context; }
    ChatText* questionLabel() const { return m_question; }
    // One per answer block, in order.
    const QList<ChatText*>& blockLabels() const { return m_blocks; }
    // In the order of the blocks and their citations; none for a citation
    // whose evidence the answer lacks.
    const QList<CitationButton*>& citationButtons() const { return m_citations; }
    // Present when the evidence fell short.
    ChatText* insufficientNotice() const { return m_insufficient; }
    // Present when the turn failed.
    ChatText* errorLabel() const { return m_error; }
    QAbstractButton* reuseButton() const { return m_reuse; }

    // "The retrieved text does not establish…" in English, looked up when shown.
    static QString insufficientText();

Q_SIGNALS:
    void citationChosen(const ChatEvidence& evidence, const QString& quote);
    void questionReused(const QString& question);

private:
    StudyChatTurn m_turn;
    ChatText* m_context = nullptr;
    ChatText* m_question = nullptr;
    QList<ChatText*> m_blocks;
    QList<CitationButton*> m_citations;
    ChatText* m_insufficient = nullptr;
    ChatText* m_error = nullptr;
    QAbstractButton* m_reuse = nullptr;
};
