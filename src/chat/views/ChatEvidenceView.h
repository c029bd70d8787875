#pragma once

#include "chat/ChatEvidence.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class ArabicLabel;
class QLabel;
class QPushButton;
class StudyStore;

// The source of a cited quotation: its citation label, how the excerpt relates
// to the passage, any editorial note, the quoted wording and the excerpt it was
// checked against. "Open in Reader" takes the reader there (the book page of a
// commentary unit, else the matn passage) and then closes the sheet.
//
// A window-modal dialog: callers show it with open(). It follows the interface
// language's direction and locale as they are when it is built.
class ChatEvidenceView : public QDialog {
    Q_OBJECT
public:
    ChatEvidenceView(StudyStore& store, ChatEvidence evidence, QString quote, QWidget* parent = nullptr);
    ~ChatEvidenceView() override;

    const ChatEvidence& evidence() const { return m_evidence; }
    const QString& quote() const { return m_quote; }

    QPushButton* openButton() const { return m_open; }
    QPushButton* doneButton() const { return m_done; }
    // The quoted wording on the matn paper, and the label it is drawn in.
    QWidget* quoteCard() const { return m_quoteCard; }
    ArabicLabel* quoteLabel() const { return m_quoteLabel; }
    ArabicLabel* excerptLabel() const { return m_excerptLabel; }
    // Shown only when the editorial note is not empty, and only when more of
    // the source follows the excerpt.
    QLabel* noteLabel() const { return m_note; }
    QLabel* excerptNoteLabel() const { return m_excerptNote; }

    // True while an "Open in Reader" runs; presses meanwhile are ignored.
    bool opening() const { return m_opening; }

    // What "Open in Reader" does: the unit's book page when the evidence names
    // a unit the library still has (with the passages linked to it), else its
    // matn passage, else nothing; then the sheet closes. It goes on when the
    // sheet is closed or deleted meanwhile, and stops only with the store.
    QCoro::Task<> openInReader();

private:
    StudyStore& m_store;
    ChatEvidence m_evidence;
    QString m_quote;
    QPushButton* m_open = nullptr;
    QPushButton* m_done = nullptr;
    QWidget* m_quoteCard = nullptr;
    ArabicLabel* m_quoteLabel = nullptr;
    ArabicLabel* m_excerptLabel = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_excerptNote = nullptr;
    bool m_opening = false;
};
