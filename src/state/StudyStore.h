#pragma once

#include "library/LibraryRecords.h"
#include "library/VectorIndex.h"
#include "state/AppAppearance.h"
#include "settings/AppLanguage.h"
#include "state/ChangeNotification.h"
#include "state/KeptList.h"
#include "settings/Defaults.h"
#include "state/SearchScope.h"
#include "state/StudyLibrary.h"
#include "state/StudyRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AnnotationStore;
class MeaningSearch;
class ReaderPreferences;
class StudyChatStore;

// The one application state object: the library and what was read from it at
// start-up, the main window's navigation path, the home search, the open
// passage with its per-pane reading state, bookmarks, recent searches, reading
// sessions, the language and appearance settings, and the child stores.
//
// Main thread only. Every property has its own change signal, emitted only when
// an assignment changes the value; the library handle, the statistics and the
// pagination gaps have no equality and notify on every assignment, and a change
// made in place always notifies. The language, appearance and path setters
// persist on every assignment, equal values included. A signal is emitted once
// the state it announces is complete (the language stored and current, the
// palette applied, the old results or panes cleared).
//
// The operations that wait for the library are coroutines on the main thread:
// each library call runs on the library's own thread, and every result is
// checked on its return against what has changed meanwhile (a newer search,
// another open passage) before it is applied.
class StudyStore : public QObject {
    Q_OBJECT
public:
    using PaneUnits = QHash<QString, qint64>;                      // pane id -> unit id
    using PanePages = QHash<QString, Commentary>;                  // pane id -> browsed book page
    using PaginationGap = std::pair<QString, QString>;             // the page labels either side of a jump
    using PaneGaps = QHash<QString, PaginationGap>;                // pane id -> gap
    using GlossLemmas = QHash<QString, QStringList>;               // gloss source id -> lemmas
    using Repository = std::shared_ptr<StudyLibrary>;
    // Opens the library; the future ends in a LibraryError when it cannot.
    using LibraryOpener = std::function<QFuture<Repository>()>;
    // The best meaning matches for a query, at most limit of them; ends in
    // CancelledError once the token is set.
    using MeaningSearcher = std::function<QCoro::Task<QList<VectorIndex::Match>>(
        QString query, qsizetype limit, std::shared_ptr<std::atomic_bool> cancelled)>;

    // What the store is built on. The application takes the standard ones:
    // the shipped library, the edition's notes file and its glosses.
    struct Services {
        LibraryOpener openLibrary;
        QString notesPath;
        // None: the store's own meaning-search actor.
        MeaningSearcher searchMeaning;
        // Gloss source id -> the id of the commentary it glosses.
        QHash<QString, QString> glossBases;

        static Services standard();
    };

private:
    Q_PROPERTY(ReaderPreferences* preferences READ preferences CONSTANT)
    Q_PROPERTY(Repository repository READ repository WRITE setRepository NOTIFY repositoryChanged)
    Q_PROPERTY(QList<Chapter> chapters READ chapters WRITE setChapters NOTIFY chaptersChanged)
    Q_PROPERTY(QList<BookSource> sources READ sources WRITE setSources NOTIFY sourcesChanged)
    Q_PROPERTY(std::optional<LibraryStatistics> statistics READ statistics WRITE setStatistics NOTIFY statisticsChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
    Q_PROPERTY(std::optional<QString> error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(AnnotationStore* annotations READ annotations CONSTANT)
    Q_PROPERTY(StudyChatStore* chat READ chat CONSTANT)
    Q_PROPERTY(std::optional<AppLanguage> language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool showTutorial READ showTutorial WRITE setShowTutorial NOTIFY showTutorialChanged)
    Q_PROPERTY(AppAppearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QList<RecentSearch> recentSearches READ recentSearches WRITE setRecentSearches NOTIFY recentSearchesChanged)
    Q_PROPERTY(QList<ReadingSession> sessions READ sessions WRITE setSessions NOTIFY sessionsChanged)
    Q_PROPERTY(QList<Route> path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(qint64 searchFocusRequest READ searchFocusRequest WRITE setSearchFocusRequest NOTIFY searchFocusRequestChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(SearchScope scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool exactSearch READ exactSearch WRITE setExactSearch NOTIFY exactSearchChanged)
    Q_PROPERTY(QList<Passage> results READ results WRITE setResults NOTIFY resultsChanged)
    Q_PROPERTY(QList<BookHit> bookHits READ bookHits WRITE setBookHits NOTIFY bookHitsChanged)
    Q_PROPERTY(PassageMatchKind matchKind READ matchKind WRITE setMatchKind NOTIFY matchKindChanged)
    Q_PROPERTY(std::optional<QString> meaningIssue READ meaningIssue WRITE setMeaningIssue NOTIFY meaningIssueChanged)
    Q_PROPERTY(bool searching READ searching WRITE setSearching NOTIFY searchingChanged)
    Q_PROPERTY(std::optional<Passage> passage READ passage WRITE setPassage NOTIFY passageChanged)
    Q_PROPERTY(QList<Commentary> commentaries READ commentaries WRITE setCommentaries NOTIFY commentariesChanged)
    Q_PROPERTY(QString activePane READ activePane WRITE setActivePane NOTIFY activePaneChanged)
    Q_PROPERTY(PaneUnits focusedUnits READ focusedUnits WRITE setFocusedUnits NOTIFY focusedUnitsChanged)
    Q_PROPERTY(PaneUnits readingUnits READ readingUnits WRITE setReadingUnits NOTIFY readingUnitsChanged)
    Q_PROPERTY(PanePages browsedPages READ browsedPages WRITE setBrowsedPages NOTIFY browsedPagesChanged)
    Q_PROPERTY(PaneGaps paginationGaps READ paginationGaps WRITE setPaginationGaps NOTIFY paginationGapsChanged)
    Q_PROPERTY(bool stepping READ stepping WRITE setStepping NOTIFY steppingChanged)
    Q_PROPERTY(GlossLemmas glossLemmas READ glossLemmas WRITE setGlossLemmas NOTIFY glossLemmasChanged)
    Q_PROPERTY(QList<Passage> saved READ saved WRITE setSaved NOTIFY savedChanged)
    Q_PROPERTY(QSet<qint64> savedIDs READ savedIDs WRITE setSavedIDs NOTIFY savedIDsChanged)

public:
    // Restores the language, appearance, recent searches, reading sessions and
    // bookmark ids from the settings; writes nothing and applies nothing. The
    // library is opened later, by start-up.
    explicit StudyStore(Defaults& defaults = Defaults::standard(), QObject* parent = nullptr);
    StudyStore(Defaults& defaults, Services services, QObject* parent = nullptr);
    ~StudyStore() override;

    // Child stores, owned by this one and never replaced. The notes store
    // opens its file at once.
    ReaderPreferences* preferences() const { return m_preferences; }
    AnnotationStore* annotations() const { return m_annotations; }
    StudyChatStore* chat() const { return m_chat; }
    // Meaning search, with no index loaded until the first search needs it.
    MeaningSearch& meaning() const { return *m_meaning; }
    // The settings the store reads and writes, which the screens' own keys share.
    Defaults& defaults() const { return m_defaults; }

    // A failure's description as the user is shown it: a library, meaning-search
    // or network error's own text, else a general one.
    static QString describe(const std::exception_ptr& failure);

    // Start-up: opens the library, moves the bookmarks to current passage ids,
    // reads the chapters, sources, statistics and bookmarked passages,
    // re-anchors the notes and restores the last passage (and the reader, when
    // it was on top). Failures end in `error`; `loading` is false at the end
    // on every path. Once the library is open, or while it is being opened,
    // another call returns at once; after a failure to open it the next call
    // tries again.
    QCoro::Task<> start();
    // Makes the passage the open one with fresh per-pane state, remembers it,
    // records the reading session, shows the reader and loads its units.
    QCoro::Task<> open(Passage passage);
    // The passage with this id, current or of an earlier library version; an
    // unknown id does nothing.
    QCoro::Task<> open(qint64 id);
    // Shows the reader again for the open passage.
    void resume();
    // Puts a recent search back into the home search and returns home.
    void rerun(const RecentSearch& search);
    void forget(const RecentSearch& search);
    void forget(const ReadingSession& session);
    // Bookmarks the passage, or removes its bookmark.
    void toggleSaved(const Passage& passage);
    // Remembers the current query and scope as the newest recent search.
    void recordSearch();
    // The reader is on top and a passage is open.
    bool isReading() const;

    // Runs the home search in the current scope. A request applies its result
    // only while it is the latest and `cancelled` (when given) is not set.
    QCoro::Task<> search(std::shared_ptr<std::atomic_bool> cancelled = {});

    // What a pane ("matn" or a source id) shows: the page a step put into it,
    // else the open passage's units of that source, checked links only unless
    // unreviewed ones are shown.
    QList<Commentary> visibleCommentaries(const QString& pane) const;
    // The unit a pane is on: where its reader is, else where the last step put
    // it, else its first visible unit.
    std::optional<qint64> focusedUnit(const QString& pane) const;
    std::optional<BookSource> source(const QString& id) const;
    // Steps the given pane (none: the active one) to the next or previous
    // passage, or through its source's book pages. Dropped while another step runs.
    QCoro::Task<> step(bool forward, std::optional<QString> sourceID = std::nullopt);
    bool canStepForward() const;
    bool canStepBack() const;

    // The library: none until start-up has opened it.
    Repository repository() const { return m_repository; }
    void setRepository(const Repository& repository);
    QList<Chapter> chapters() const { return m_chapters; }
    void setChapters(const QList<Chapter>& chapters);
    QList<BookSource> sources() const { return m_sources; }
    void setSources(const QList<BookSource>& sources);
    std::optional<LibraryStatistics> statistics() const { return m_statistics; }
    void setStatistics(const std::optional<LibraryStatistics>& statistics);
    // True until start-up has ended.
    bool loading() const { return m_loading; }
    void setLoading(bool loading);
    // The text of the main window's "Library" alert.
    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString>& error);

    // None until the user has chosen one. Every assignment stores it under
    // "appLanguage" (removed for none) and makes it the current language.
    std::optional<AppLanguage> language() const { return m_language; }
    void setLanguage(const std::optional<AppLanguage>& language);
    bool showTutorial() const { return m_showTutorial; }
    void setShowTutorial(bool showTutorial);
    // Every assignment stores it under "appAppearance" and applies it.
    AppAppearance appearance() const { return m_appearance; }
    void setAppearance(AppAppearance appearance);

    // Newest first.
    QList<RecentSearch> recentSearches() const { return m_recentSearches; }
    void setRecentSearches(const QList<RecentSearch>& searches);
    QList<ReadingSession> sessions() const { return m_sessions; }
    void setSessions(const QList<ReadingSession>& sessions);

    // The main window's navigation stack, its top screen last. Every assignment
    // stores under "wasReading" whether the reader is on top.
    QList<Route> path() const { return m_path; }
    void setPath(const QList<Route>& path);
    // Pushes a screen; always notifies.
    void appendToPath(const Route& route);

    // Every increase asks the home search field to take the focus.
    qint64 searchFocusRequest() const { return m_searchFocusRequest; }
    void setSearchFocusRequest(qint64 request);
    // Increases the counter by one; always notifies.
    void requestSearchFocus();

    // A changed query sets searching to whether it has any searchable text.
    // Held to the search bounds: a longer query keeps its allowed start.
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // A changed scope empties the results and sets searching as a query does.
    SearchScope scope() const { return m_scope; }
    void setScope(SearchScope scope);
    bool exactSearch() const { return m_exactSearch; }
    void setExactSearch(bool exactSearch);
    QList<Passage> results() const { return m_results; }
    void setResults(const QList<Passage>& results);
    QList<BookHit> bookHits() const { return m_bookHits; }
    void setBookHits(const QList<BookHit>& hits);
    PassageMatchKind matchKind() const { return m_matchKind; }
    void setMatchKind(PassageMatchKind kind);
    std::optional<QString> meaningIssue() const { return m_meaningIssue; }
    void setMeaningIssue(const std::optional<QString>& issue);
    bool searching() const { return m_searching; }
    void setSearching(bool searching);

    // The open passage and its reading state, per pane ("matn" or a source id).
    std::optional<Passage> passage() const { return m_passage; }
    void setPassage(const std::optional<Passage>& passage);
    QList<Commentary> commentaries() const { return m_commentaries; }
    void setCommentaries(const QList<Commentary>& commentaries);
    QString activePane() const { return m_activePane; }
    void setActivePane(const QString& pane);
    PaneUnits focusedUnits() const { return m_focusedUnits; }
    void setFocusedUnits(const PaneUnits& units);
    PaneUnits readingUnits() const { return m_readingUnits; }
    void setReadingUnits(const PaneUnits& units);
    PanePages browsedPages() const { return m_browsedPages; }
    void setBrowsedPages(const PanePages& pages);
    PaneGaps paginationGaps() const { return m_paginationGaps; }
    void setPaginationGaps(const PaneGaps& gaps);
    bool stepping() const { return m_stepping; }
    void setStepping(bool stepping);
    GlossLemmas glossLemmas() const { return m_glossLemmas; }
    void setGlossLemmas(const GlossLemmas& lemmas);

    // Bookmarks: the passages in reading order and their ids.
    QList<Passage> saved() const { return m_saved; }
    void setSaved(const QList<Passage>& saved);
    QSet<qint64> savedIDs() const { return m_savedIDs; }
    void setSavedIDs(const QSet<qint64>& ids);

Q_SIGNALS:
    void repositoryChanged();
    void chaptersChanged();
    void sourcesChanged();
    void statisticsChanged();
    void loadingChanged();
    void errorChanged();
    void languageChanged();
    void showTutorialChanged();
    void appearanceChanged();
    void recentSearchesChanged();
    void sessionsChanged();
    void pathChanged();
    void searchFocusRequestChanged();
    void queryChanged();
    void scopeChanged();
    void exactSearchChanged();
    void resultsChanged();
    void bookHitsChanged();
    void matchKindChanged();
    void meaningIssueChanged();
    void searchingChanged();
    void passageChanged();
    void commentariesChanged();
    void activePaneChanged();
    void focusedUnitsChanged();
    void readingUnitsChanged();
    void browsedPagesChanged();
    void paginationGapsChanged();
    void steppingChanged();
    void glossLemmasChanged();
    void savedChanged();
    void savedIDsChanged();

private:
    // Loads the units linked to the passage and its glosses' lemmas; applied
    // only while the passage is still the open one.
    QCoro::Task<> loadCommentaries(Passage passage);
    QCoro::Task<> stepPane(bool forward, QString pane);
    void recordReading(const Passage& passage);
    void storeSavedIDs();

    // Stores the value and notifies only when it differs from the old one.
    template <typename T>
    void assign(T& field, const T& value, void (StudyStore::*changed)());
    // Stores the value and notifies whatever it was.
    template <typename T>
    void replace(T& field, const T& value, void (StudyStore::*changed)());

    void storeWasReading();
    // Shows the message in the "Library" alert, below what it says already
    // while the user has not dismissed it.
    void tell(const QString& message);

    // The records of the JSON array stored as data under the list's key that
    // decode; the list keeps the others.
    template <typename Record>
    QList<Record> load(KeptList<QJsonValue>& list);
    // How a value reaches the settings file: at once, for what the user asked
    // for, or held back with the reading position, which changes at every step.
    enum class Write { atOnce, heldBack };
    // Writes the records, then what the list kept, as a compact JSON array under its key.
    template <typename Record>
    void store(const QList<Record>& records, KeptList<QJsonValue>& list, Write write = Write::atOnce);

    Defaults& m_defaults;
    Services m_services;
    ReaderPreferences* m_preferences;
    Repository m_repository;
    // While start-up waits for the library to open; keeps a second start-up out.
    bool m_openingLibrary = false;
    QList<Chapter> m_chapters;
    QList<BookSource> m_sources;
    std::optional<LibraryStatistics> m_statistics;
    bool m_loading = true;
    std::optional<QString> m_error;
    AnnotationStore* m_annotations;
    StudyChatStore* m_chat;
    std::unique_ptr<MeaningSearch> m_meaning;
    std::optional<AppLanguage> m_language;
    bool m_showTutorial = false;
    AppAppearance m_appearance = AppAppearance::system;
    QList<RecentSearch> m_recentSearches;
    KeptList<QJsonValue> m_storedSearches;
    QList<ReadingSession> m_sessions;
    KeptList<QJsonValue> m_storedSessions;
    QList<Route> m_path;
    qint64 m_searchFocusRequest = 0;
    QString m_query;
    SearchScope m_scope = SearchScope::matn;
    bool m_exactSearch = false;
    QList<Passage> m_results;
    QList<BookHit> m_bookHits;
    PassageMatchKind m_matchKind = PassageMatchKind::none;
    std::optional<QString> m_meaningIssue;
    bool m_searching = false;
    // The latest search request; a search applies its result only while its
    // number is still the latest.
    qint64 m_requestNumber = 0;
    std::optional<Passage> m_passage;
    QList<Commentary> m_commentaries;
    QString m_activePane = QStringLiteral("matn");
    PaneUnits m_focusedUnits;
    PaneUnits m_readingUnits;
    PanePages m_browsedPages;
    PaneGaps m_paginationGaps;
    bool m_stepping = false;
    GlossLemmas m_glossLemmas;
    QList<Passage> m_saved;
    QSet<qint64> m_savedIDs;
    KeptList<QVariant> m_storedSavedIDs;
};

template <typename T>
void StudyStore::assign(T& field, const T& value, void (StudyStore::*changed)())
{
    assignIfChanged(*this, field, value, changed);
}

template <typename T>
void StudyStore::replace(T& field, const T& value, void (StudyStore::*changed)())
{
    field = value;
    Q_EMIT(this->*changed)();
}
