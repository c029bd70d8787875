#pragma once

#include "library/LibraryRecords.h"
#include "reader/ChatHeight.h"

#include <QList>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Defaults;
class MatnBlock;
class NoteBox;
class PaneSplit;
class QDialog;
class QLabel;
class QProgressBar;
class QScrollArea;
class QToolBar;
class QVBoxLayout;
class ReaderState;
class ReaderToolBar;
class ReadingActionDispatcher;
class StudyStore;

// The study chat panel as the reader holds it: the widget along its bottom
// edge and the two things the reader tells it.
struct ChatPanelHandle {
    QWidget* widget = nullptr;
    std::function<void(const QStringList& panes)> setPanes;
    std::function<void(int height)> setExpandedHeight;
    // The expanded height at which the panel shows its chrome and what it
    // opens on whole, at the reading area's width; none: it needs no more
    // than it is given. A change of it comes as a new layout of the area.
    std::function<int(int width)> wholeHeight;
};

// What the reader shows but does not build itself.
struct ReaderFactories {
    // The word-study sheet for a word chosen in the passage, made with the
    // reader as its parent; the reader opens it window-modal and drops it
    // once it is closed.
    std::function<QDialog*(StudyStore& store, const QString& word, const std::optional<Passage>& passage,
                           QWidget* parent)>
        wordSheet;
    // The chat panel, made with the reader's area as its parent; none: no panel.
    std::function<ChatPanelHandle(StudyStore& store, QWidget* parent)> chatPanel;
};

// The window subtitle for the open passage: its position, and the number of
// passages once the library's counts are known, in the system's number format.
QString positionLabel(const Passage& passage, const std::optional<LibraryStatistics>& statistics,
                      const QLocale& numbers = QLocale::system());

// The reading screen: the open passage of the matn above its pinned
// commentary panes. From 640 px wide the panes lie side by side under the
// matn, each scrolling on its own; narrower, the matn and the first pane form
// one scrolling column under a pinned source picker. It hosts the word-study
// sheet, the note box, the chat panel along its bottom edge and a red line
// for the notes store's failures; the arrow keys step the active text. Until
// a passage is open it shows a progress bar only. Its toolbar is for the main
// window to show while the reader is on top.
class ReaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 640;
    static constexpr int maximumColumnWidth = 760;

    ReaderView(StudyStore& store, Defaults& defaults, ReaderFactories factories, QWidget* parent = nullptr);
    ~ReaderView() override;

    ReaderState& state() const { return *m_state; }
    // Shown only while a passage is open and the toolbar sits in a window.
    QToolBar* toolBar() const;
    ReaderToolBar* readerToolBar() const;

    bool isWide() const { return m_wide; }
    QProgressBar* progress() const { return m_progress; }
    // None until a passage is open.
    MatnBlock* matnBlock() const;
    // Side by side: the matn block's own scroll area, the split and one
    // scroll area per pane. Narrow: the one column.
    QScrollArea* matnArea() const;
    PaneSplit* split() const;
    QList<QScrollArea*> paneAreas() const;
    QScrollArea* column() const;
    // Narrow only: what stays pinned above the pane.
    QWidget* sourcePicker() const { return m_picker; }
    QWidget* chatPanel() const { return m_chat.widget; }
    QDialog* wordSheet() const;
    NoteBox* noteBox() const;
    QLabel* errorLine() const { return m_errorLine; }
    QString subtitle() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void passageChanged();
    void rebuild();
    QWidget* makeWide(const QStringList& panes);
    QWidget* makeColumn(const QString& pane);
    QWidget* makePane(const QString& pane);
    QScrollArea* makeScrollArea();
    void placeWide();
    void placePicker();
    void followChat();
    // With the chat expanded: the height that shows the matn's first lines,
    // that the panes need for their headers, and for a few lines under them.
    int matnLeastHeight() const;
    int paneHeaderHeight() const;
    int paneLinesHeight() const;
    void followError();
    void followWord();
    void followDraft();

    StudyStore& m_store;
    Defaults& m_defaults;
    ReaderFactories m_factories;
    std::unique_ptr<ReaderState> m_state;
    std::unique_ptr<ReadingActionDispatcher> m_dispatcher;
    QPointer<ReaderToolBar> m_toolBar;
    QVBoxLayout* m_layout;
    QProgressBar* m_progress;
    QWidget* m_reading;
    QVBoxLayout* m_readingLayout;
    QLabel* m_errorLine;
    QPointer<QWidget> m_body;
    ChatPanelHandle m_chat;
    // The expanded height last given to the panel.
    std::optional<int> m_chatExpanded;
    bool m_wide = true;
    // The shown passage's id; a new one starts every scroll area at its top.
    std::optional<qint64> m_shownPassage;
    // The parts of the shown layout; null where the layout has none.
    QPointer<MatnBlock> m_matn;
    QPointer<QScrollArea> m_matnArea;
    QPointer<QWidget> m_matnPaper;
    QPointer<QWidget> m_wideDivider;
    QPointer<PaneSplit> m_split;
    QList<QPointer<QScrollArea>> m_paneAreas;
    QPointer<QScrollArea> m_column;
    QPointer<QWidget> m_picker;
    QPointer<QWidget> m_pickerSlot;
    QPointer<QDialog> m_sheet;
    QPointer<NoteBox> m_noteBox;
};
