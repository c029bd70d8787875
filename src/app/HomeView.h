#pragma once

#include "app/DictionarySheet.h"
#include "app/HomeContent.h"
#include "app/SearchRunner.h"
#include "library/LibraryRecords.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppearanceMenu;
class ContentUnavailableView;
class LimitNotice;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class SearchField;
class SegmentKeys;
class StudyStore;

// The root screen: the search over the matn, the commentaries or the meaning
// of a description, and below it the results or, while the query is empty,
// the library (Continue Reading and the contents). Everything it shows is
// the store's; it runs the debounced search while it is shown and turns a
// choice into a step of the store's path. Its own bar opens the dictionary,
// the tour and the appearance menu.
class HomeView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        SearchRunner::Delays delays;
        // Shows the settings window on its Reading tab; none: the button does nothing.
        std::function<void()> openSettings;
    };

    HomeView(StudyStore& store, Options options, QWidget* parent = nullptr);
    explicit HomeView(StudyStore& store, QWidget* parent = nullptr);
    ~HomeView() override;

    SearchField* field() const { return m_field; }
    // Shown under the field while its last edit was cut to the search bounds.
    LimitNotice* limitNotice() const { return m_limit; }
    SearchRunner* runner() const { return m_runner; }
    QProgressBar* busyIndicator() const { return m_busy; }
    QToolButton* clearButton() const { return m_clear; }
    QWidget* options() const { return m_options; }
    // The segment of a scope; none for a scope not offered.
    QAbstractButton* segment(SearchScope scope) const;
    QToolButton* exactToggle() const { return m_exact; }
    QToolButton* dictionaryButton() const { return m_dictionary; }
    QToolButton* tourButton() const { return m_tour; }
    AppearanceMenu* appearanceMenu() const { return m_appearance; }
    // Present while the dictionary is open.
    DictionarySheet* dictionary() const { return m_sheet; }

    // What the content area shows now, and the title of its section.
    HomeContent::State shown() const { return m_shownState; }
    QString sectionTitle() const;
    // The rows of the list shown (results or library), top to bottom.
    QList<QWidget*> rows() const;
    // Result rows still to be made after the first screenful.
    bool rowsPending() const { return !m_rowMakers.isEmpty(); }

    // Return in the field: the first passage, else the first hit's page.
    void openFirstResult();

Q_SIGNALS:
    // The list's rows have all been built anew.
    void rowsBuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSearchArea();
    QWidget* makeMeaningPanel();
    void relabelField();
    void updateControls();
    void scheduleRefresh();
    void refresh();
    void buildResults();
    void buildLibrary();
    void newList();
    void addRows();
    int rowWidth() const;
    QWidget* makeRow();
    void makeFirstScreenful();
    // Makes rows while more() allows, one at least.
    void makeRows(const std::function<bool()>& more);
    void queueRows();
    void showList();
    void addSection(const QString& title, const QString& name);
    void open(const Passage& passage);
    void openPage(const BookHit& hit);
    void showDictionary();

    StudyStore& m_store;
    std::function<void()> m_openSettings;
    SearchRunner* m_runner;

    SearchField* m_field;
    LimitNotice* m_limit;
    QProgressBar* m_busy;
    QToolButton* m_clear;
    QWidget* m_options;
    QButtonGroup* m_scopes;
    SegmentKeys* m_scopeKeys = nullptr;
    QToolButton* m_exact;
    QToolButton* m_dictionary;
    QToolButton* m_tour;
    AppearanceMenu* m_appearance;
    QPointer<DictionarySheet> m_sheet;

    QStackedWidget* m_content;
    QWidget* m_loadingPage;
    QWidget* m_pendingPage;
    QWidget* m_meaningPage;
    ContentUnavailableView* m_meaningView = nullptr;
    QWidget* m_noResultsPage;
    QScrollArea* m_listPage;
    QVBoxLayout* m_list = nullptr;
    // A list built and not yet put into the scroll area.
    QPointer<QWidget> m_pendingList;
    QLabel* m_sectionTitle = nullptr;

    HomeContent::State m_shownState = HomeContent::State::loading;
    // Which list the rows hold, and whether its inputs changed since.
    enum class Built { none, results, library } m_built = Built::none;
    bool m_resultsDirty = true;
    bool m_libraryDirty = true;
    bool m_refreshQueued = false;
    QString m_noResultsQuery;
    // The result rows not made yet, in order, and the list they belong to.
    QList<std::function<QWidget*()>> m_rowMakers;
    quint64 m_listGeneration = 0;
    // Makes the next rows of the list, a turn of the event loop after the last.
    QTimer* m_rowTimer;
    // The first screenful is shown and the rest waits for its first paint.
    bool m_rowsAwaitPaint = false;
};
