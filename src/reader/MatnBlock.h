#pragma once

#include "library/LibraryRecords.h"
#include "reader/Paper.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class ArabicLabel;
class EntryText;
struct EntryContent;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ReaderState;
class ReadingActionDispatcher;
class StudyStore;

// The heading's size beside a matn of this size: never below 18, and 18 for
// a size that is not finite.
double matnHeadingSize(double matnSize);

// The open passage at the top of the reader: its chapter heading, the
// editorial note, the matn with its notes and, while references are shown,
// its printed place. The block lies on the matn's paper across the full width
// and keeps its content within a maximum width, centred. It follows the
// reader configuration; clicks in it make the matn the active pane.
class MatnBlock : public Paper {
    Q_OBJECT
public:
    static constexpr int spacing = 14;
    static constexpr QMargins padding{24, 24, 24, 18};

    // How many texts of passages shown before are kept, laid out, for a return.
    static constexpr qsizetype keptTexts = 2;

    MatnBlock(StudyStore& store, ReaderState& state, const ReadingActionDispatcher& dispatcher,
              QWidget* parent = nullptr);

    void setPassage(const Passage& passage);
    // Unlimited by default.
    void setMaximumContentWidth(int width);

    // "chapterHeading"
    ArabicLabel* heading() const { return m_heading; }
    // Hidden for an empty note.
    QWidget* editorialNote() const { return m_note; }
    // "matn"
    EntryText* matn() const { return m_matn; }
    // Absent while references are hidden.
    QWidget* reference() const { return m_reference; }
    // The padded content, at most the maximum width.
    QWidget* content() const { return m_content; }
    // How much of the block, from its top, shows the heading, the note and
    // the matn's first `lines` lines as they are laid out now (the whole
    // block when the matn has no more).
    int firstLinesHeight(int lines) const;

private:
    void follow();
    EntryText* makeMatnText();
    // Shows the content in the kept text of its passage, or in a new one, and
    // keeps the text of the passage it replaces.
    void showMatn(const EntryContent& content);
    void dropKept();
    void rebuildHeading();
    void rebuildReference();

    StudyStore& m_store;
    ReaderState& m_state;
    const ReadingActionDispatcher& m_dispatcher;
    std::optional<Passage> m_passage;
    CentredColumn* m_centred;
    QWidget* m_content;
    QVBoxLayout* m_column;
    ArabicLabel* m_heading = nullptr;
    // The reading font the heading was made in.
    QString m_headingFont;
    QWidget* m_note;
    QLabel* m_noteText;
    QLabel* m_noteIcon;
    EntryText* m_matn;
    // The most recently shown first, hidden.
    QList<QPointer<EntryText>> m_kept;
    QPointer<QWidget> m_reference;
};
