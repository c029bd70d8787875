#pragma once

#include "library/LibraryRecords.h"
#include "screens/WordStudyResults.h"

#include <QDialog>
#include <QList>

#include <qcoro/qcorotask.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class BookPageView;
class LimitNotice;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class StudyStore;

// The "Look Up" sheet: a word, root or phrase looked up in the dictionary
// (with its roots), in the commentary units of the passage it was chosen in,
// or in every commentary. A hit among the commentaries opens its book page on
// the sheet's own stack; opening a matn passage from there closes the sheet.
//
// A window-modal dialog: callers show it with open(). One lookup runs at a
// time, 0.2 s after the last change of the query, tab or work; a change or the
// sheet's closing sets the running lookup's token and nothing it finds is shown.
class WordStudyView : public QDialog {
    Q_OBJECT
public:
    // `word`: put in the field when the sheet is shown ("" from the home
    // screen); `passage`: the passage it was chosen in, which offers the
    // This Passage tab.
    WordStudyView(StudyStore& store, QString word, std::optional<Passage> passage, QWidget* parent = nullptr);
    ~WordStudyView() override;

    QLineEdit* field() const { return m_field; }
    // Shown under the field while its last edit was cut to the search bounds.
    LimitNotice* limitNotice() const { return m_limit; }
    QProgressBar* busyIndicator() const { return m_busy; }
    // None for the This Passage tab without a passage.
    QAbstractButton* tabButton(WordStudyTab tab) const { return m_tabButtons[int(tab)]; }
    QComboBox* workPicker() const { return m_workPicker; }
    QWidget* results() const { return m_results; }
    QScrollArea* resultsArea() const { return m_resultsArea; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* doneButton() const { return m_done; }
    QStackedWidget* stack() const { return m_stack; }
    // The book page on top of the stack, if one is open.
    BookPageView* bookPage() const;

    WordStudyTab tab() const { return m_tab; }
    bool searching() const { return m_searching; }
    const std::optional<QString>& error() const { return m_error; }
    const QList<DictionaryEntry>& entries() const { return m_entries; }
    const DerivedRoots& roots() const { return m_roots; }
    const QList<BookHit>& hits() const { return m_hits; }
    // What the results area shows now.
    WordStudyResults::Display display() const;

    // Opens the hit's book page on the sheet's stack.
    void openHit(const BookHit& hit);
    // Back to the page below, or the lookup.
    void back();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> lookup(std::shared_ptr<std::atomic_bool> cancelled);
    // Starts a new lookup, after the typing pause, when the query, the tab or
    // the work has changed (or always).
    void restartLookup(bool always = false);
    void stopLookup();
    void setTab(WordStudyTab tab);
    void fillWorks();
    void render();
    void renderHeader();
    QString lookupKey() const;

    StudyStore& m_store;
    QString m_word;
    std::optional<Passage> m_passage;

    WordStudyTab m_tab = WordStudyTab::dictionary;
    QString m_sourceID = QStringLiteral("all");
    QList<DictionaryEntry> m_entries;
    DerivedRoots m_roots;
    QList<BookHit> m_hits;
    bool m_searching = false;
    std::optional<QString> m_error;
    bool m_shown = false;
    QString m_runningKey;
    std::shared_ptr<std::atomic_bool> m_cancelled;

    QTimer* m_pause;
    QStackedWidget* m_stack;
    QPushButton* m_back;
    QLabel* m_title;
    QLabel* m_subtitle;
    QToolButton* m_previousPage;
    QToolButton* m_nextPage;
    QPushButton* m_done;
    QLineEdit* m_field;
    LimitNotice* m_limit;
    QProgressBar* m_busy;
    std::array<QAbstractButton*, 3> m_tabButtons{};
    QComboBox* m_workPicker;
    QScrollArea* m_resultsArea;
    QWidget* m_results;
};
