#pragma once

#include "state/Annotation.h"

#include <QFrame>

class QLabel;

// One note beside or under its text, in the note colour with a bar on its
// trailing edge; a click asks for the note to be edited. Its direction follows
// the interface language, whatever the row around it is forced to.
//
// It shows the start of a long note, cut with "…" (the note box it opens holds
// the whole), and the start of a long quote: every passage step lays its cards
// out, and a note of a megabyte, or a letter under thousands of marks, would
// hold the step up.
class NoteCard : public QFrame {
    Q_OBJECT
public:
    // About a dozen lines of the margin's width.
    static constexpr qsizetype shownCharacters = 280;
    // More than the one line the quote has at the widest card.
    static constexpr qsizetype shownQuoteCharacters = 150;

    // With the quote, its wording shows in one line of the reading font above the note.
    NoteCard(const AnnotationMark& note, bool showQuote, const QString& fontName, QWidget* parent = nullptr);

    const QUuid& noteID() const { return m_id; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QUuid m_id;
    bool m_pressed = false;
};
