/*
 * Restores the application's state from the settings at construction and implements the setters
 * through which that state then changes. Most setters pass through assign or replace, which store
 * the value in the field and emit its signal. Language, appearance and path also write to the
 * settings, while the list setters change memory only and leave persistence to store. load and
 * store are a pair: both go through a KeptList, so elements that could not be decoded on reading
 * are handed back on writing. The constructor fills the fields first and only then reports
 * problems with the settings or notes files, because one of those reports depends on whether a
 * language was restored.
 */
#include "state/StudyStore.h"

#include "chat/StudyChatStore.h"
#include "library/ArabicText.h"
#include "library/LibraryError.h"
#include "library/MeaningSearch.h"
#include "library/MeaningSearchError.h"
#include "library/NetworkError.h"
#include "library/SorvikEdition.h"
#include "library/WholeNumber.h"
#include "state/AnnotationStore.h"
#include "state/InputBounds.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStoreKeys.h"
#include "state/UnreadableFileMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace {

// Gives the text under the key, or none, in which case the caller keeps its field's default.
std::optional<QString> storedText(const Defaults& defaults, const QString& key)
{
    const QVariant value = defaults.value(key);
    // An absent key yields an invalid variant, whose type is not QString either, so this one test
    // covers both missing and mistyped values. Comparing the exact type also refuses a number,
    // which toString would otherwise turn into text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Every bookmark id the stored list holds; the list keeps the elements that are no id.
QSet<qint64> restoredSavedIDs(const Defaults& defaults, KeptList<QVariant>& list)
{
    const QVariant value = defaults.value(list.key());
    // A key that was never stored leaves the list untouched. A stored value of the wrong type goes
    // on to the list as none, so the two cases stay distinct.
    if (!value.isValid())
        return {};
    const std::optional<QVariantList> elements =
        value.typeId() == QMetaType::QVariantList ? std::optional(value.toList()) : std::nullopt;
    const QList<qint64> ids = list.read<qint64>(elements, [](const QVariant& element) { return wholeNumber(element); });
    // The set drops order and duplicates: stored ids 7, 9, 7 become the two ids 7 and 9.
    return QSet<qint64>(ids.cbegin(), ids.cend());
}

// The elements of the JSON array stored as data; none when the value is
// anything else.
std::optional<QList<QJsonValue>> storedArray(const QVariant& value)
{
    // Only raw bytes are accepted, which is the form store writes; JSON held as a string is
    // refused.
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray(), &error);
    // Well-formed JSON is not enough: {"a":1} parses without error but is no array, so it gives
    // none. Empty bytes fail to parse and give none too, whereas [] gives an empty list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    return QList<QJsonValue>(array.begin(), array.end());
}

// Judges the normalized text, so a query that normalization reduces to nothing counts as empty
// even though characters were typed.
bool hasSearchableText(const QString& query) { return !ArabicText::normalize(query).isEmpty(); }

} // namespace

StudyStore::Services StudyStore::Services::standard()
{
    // Opening is wrapped in a function, so building the services opens nothing. The empty third
    // field is the meaning searcher, which the constructor fills in.
    return Services{[] { return ActorStudyLibrary::open(LibraryRepository::bundledURL()); },
                    AnnotationStore::defaultPath(), {}, SorvikEdition::current().glossBases};
}

StudyStore::StudyStore(Defaults& defaults, QObject* parent) : StudyStore(defaults, Services::standard(), parent) {}

// The notes path is read from m_services, not from the parameter, which has been moved from by
// then; this relies on m_services being declared before m_annotations. The child stores take this
// object as parent, so QObject deletes them.
StudyStore::StudyStore(Defaults& defaults, Services services, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_services(std::move(services))
    , m_preferences(new ReaderPreferences(defaults, ReaderPreferences::standardFontDirectory(), this))
    , m_annotations(new AnnotationStore(m_services.notesPath, this))
    , m_chat(new StudyChatStore(this))
    , m_meaning(std::make_unique<MeaningSearch>())
    , m_storedSearches(StudyStoreKeys::recentSearches)
    , m_storedSessions(StudyStoreKeys::sessions)
    , m_storedSavedIDs(StudyStoreKeys::savedIDs)
{
    if (!m_services.searchMeaning) {
        // Captures the raw pointer owned by m_meaning, so that object must not be replaced while
        // this function can still be called. A searcher supplied by the caller is left as it is.
        m_services.searchMeaning = [meaning = m_meaning.get()](QString query, qsizetype limit,
                                                               std::shared_ptr<std::atomic_bool> cancelled) {
            return meaning->search(std::move(query), limit, std::move(cancelled));
        };
    }

    // Restoring assigns the fields directly: nothing is written back, the
    // appearance is applied by start-up and the current language reads the
    // same key by itself.
    if (const std::optional<QString> language = storedText(m_defaults, StudyStoreKeys::language))
        m_language = AppLanguages::fromRawValue(*language);
    // Text that names no known appearance falls back to the system one, the same as when nothing
    // is stored.
    if (const std::optional<QString> appearance = storedText(m_defaults, StudyStoreKeys::appearance))
        m_appearance = AppAppearances::fromRawValue(*appearance).value_or(AppAppearance::system);
    m_recentSearches = load<RecentSearch>(m_storedSearches);
    m_sessions = load<ReadingSession>(m_storedSessions);
    m_savedIDs = restoredSavedIDs(m_defaults, m_storedSavedIDs);
    // Told once, in the window's "Library" alert; the log has it already.
    if (const std::optional<PrivateFiles::UnreadableFile> unreadable = m_defaults.takeUnreadable()) {
        // Not a first run, though nothing may say which language the user
        // chose: the welcome sheet would greet them as a newcomer over the
        // message. The system's language stands for theirs, as if they had
        // chosen it; one read from what remained of the file stays.
        if (!m_language)
            setLanguage(QLocale::system().language() == QLocale::Arabic ? AppLanguage::arabic : AppLanguage::english);
        tell(UnreadableFileMessage::forSettings(*unreadable));
    }
    if (const std::optional<PrivateFiles::UnreadableFile> unreadable = m_annotations->takeUnreadable())
        tell(UnreadableFileMessage::forNotes(*unreadable));
    // Also a failure of the writes made while the child stores were built.
    if (const std::optional<QString> failure = m_defaults.writeFailure())
        tell(Defaults::writeFailureMessage(*failure));
    // Connected after the stored failure has been looked at: the language write above may already
    // have failed with nobody listening, and writeFailure is what brings that to light.
    connect(&m_defaults, &Defaults::writeFailed, this,
            [this](const QString& reason) { tell(Defaults::writeFailureMessage(reason)); });
}

void StudyStore::tell(const QString& message)
{
    // A new message joins the one still showing after a blank line, so "A" followed by "B" reads
    // as two paragraphs. When the alert already holds exactly this message, the assignment is
    // equal and no signal goes out.
    if (m_error && !m_error->isEmpty() && !m_error->contains(message))
        setError(*m_error + QStringLiteral("\n\n") + message);
    else
        setError(message);
}

// Defined here because destroying the unique_ptr needs the complete MeaningSearch type, which the
// header only forward-declares.
StudyStore::~StudyStore() = default;

QString StudyStore::describe(const std::exception_ptr& failure)
{
    try {
        // Rethrowing is the way to recover the concrete type from the pointer, which must not be
        // null. The specific handlers come before std::exception, since the first matching one
        // wins.
        std::rethrow_exception(failure);
    } catch (const LibraryError& error) {
        return error.description();
    } catch (const MeaningSearchError& error) {
        return error.description();
    } catch (const NetworkError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

void StudyStore::setRepository(const Repository& repository) { replace(m_repository, repository, &StudyStore::repositoryChanged); }

void StudyStore::setChapters(const QList<Chapter>& chapters) { assign(m_chapters, chapters, &StudyStore::chaptersChanged); }

void StudyStore::setSources(const QList<BookSource>& sources) { assign(m_sources, sources, &StudyStore::sourcesChanged); }

void StudyStore::setStatistics(const std::optional<LibraryStatistics>& statistics)
{
    replace(m_statistics, statistics, &StudyStore::statisticsChanged);
}

void StudyStore::setLoading(bool loading) { assign(m_loading, loading, &StudyStore::loadingChanged); }

void StudyStore::setError(const std::optional<QString>& error) { assign(m_error, error, &StudyStore::errorChanged); }

void StudyStore::setLanguage(const std::optional<AppLanguage>& language)
{
    // Announced last: a view that follows the signal reads the new language from L().
    const bool changed = m_language != language;
    m_language = language;
    if (m_language)
        m_defaults.setValue(StudyStoreKeys::language, AppLanguages::rawValue(*m_language));
    else
        m_defaults.remove(StudyStoreKeys::language);
    // Settles the one-time read of the setting first, so it cannot overwrite this.
    AppLanguages::current();
    // With no language chosen, English becomes the current one while m_language stays empty and
    // the key stays removed, so the store can still tell that no choice was made.
    AppLanguages::setCurrent(m_language.value_or(AppLanguage::english));
    if (changed)
        Q_EMIT languageChanged();
}

void StudyStore::setShowTutorial(bool showTutorial)
{
    assign(m_showTutorial, showTutorial, &StudyStore::showTutorialChanged);
}

void StudyStore::setAppearance(AppAppearance appearance)
{
    // Announced once the palette is in place, which the views then read.
    const bool changed = m_appearance != appearance;
    m_appearance = appearance;
    m_defaults.setValue(StudyStoreKeys::appearance, AppAppearances::rawValue(m_appearance));
    AppAppearances::apply(m_appearance);
    if (changed)
        Q_EMIT appearanceChanged();
}

// Updates memory and notifies, but writes nothing to the settings.
void StudyStore::setRecentSearches(const QList<RecentSearch>& searches)
{
    assign(m_recentSearches, searches, &StudyStore::recentSearchesChanged);
}

void StudyStore::setSessions(const QList<ReadingSession>& sessions)
{
    assign(m_sessions, sessions, &StudyStore::sessionsChanged);
}

void StudyStore::setPath(const QList<Route>& path)
{
    assign(m_path, path, &StudyStore::pathChanged);
    storeWasReading();
}

void StudyStore::appendToPath(const Route& route)
{
    // Skips the comparison in assign, since appending always makes the path different.
    m_path.append(route);
    Q_EMIT pathChanged();
    storeWasReading();
}

void StudyStore::storeWasReading()
{
    // The emptiness test must come first, because last() may not be called on an empty list. A
    // reader covered by another screen counts as not reading.
    m_defaults.setValue(StudyStoreKeys::wasReading, !m_path.isEmpty() && m_path.last().isReader());
}

void StudyStore::setSearchFocusRequest(qint64 request)
{
    assign(m_searchFocusRequest, request, &StudyStore::searchFocusRequestChanged);
}

void StudyStore::requestSearchFocus()
{
    ++m_searchFocusRequest;
    Q_EMIT searchFocusRequestChanged();
}

void StudyStore::setQuery(const QString& query)
{
    // The field keeps to the bound as the user types; a query from anywhere
    // else (a search recorded before there was one) is cut alike.
    QString bounded = boundedInput(query, searchQueryBounds).text;
    // Compares the cut text, so typing beyond the bound gives the same query again and neither
    // notifies nor touches the searching state.
    if (bounded == m_query)
        return;
    m_query = std::move(bounded);
    Q_EMIT queryChanged();
    // Follows queryChanged, so a slot on that signal still sees the previous searching value.
    setSearching(hasSearchableText(m_query));
}

void StudyStore::setScope(SearchScope scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // The old scope's results go first, so nothing shows them under the new scope.
    setResults({});
    // The new scope is already in place when these clearing signals go out, and scopeChanged
    // follows once results, hits and searching all agree with it.
    setBookHits({});
    setSearching(hasSearchableText(m_query));
    Q_EMIT scopeChanged();
}

void StudyStore::setExactSearch(bool exactSearch) { assign(m_exactSearch, exactSearch, &StudyStore::exactSearchChanged); }

void StudyStore::setResults(const QList<Passage>& results) { assign(m_results, results, &StudyStore::resultsChanged); }

void StudyStore::setBookHits(const QList<BookHit>& hits) { assign(m_bookHits, hits, &StudyStore::bookHitsChanged); }

void StudyStore::setMatchKind(PassageMatchKind kind) { assign(m_matchKind, kind, &StudyStore::matchKindChanged); }

void StudyStore::setMeaningIssue(const std::optional<QString>& issue)
{
    assign(m_meaningIssue, issue, &StudyStore::meaningIssueChanged);
}

void StudyStore::setSearching(bool searching) { assign(m_searching, searching, &StudyStore::searchingChanged); }

void StudyStore::setPassage(const std::optional<Passage>& passage) { assign(m_passage, passage, &StudyStore::passageChanged); }

void StudyStore::setCommentaries(const QList<Commentary>& commentaries)
{
    assign(m_commentaries, commentaries, &StudyStore::commentariesChanged);
}

void StudyStore::setActivePane(const QString& pane) { assign(m_activePane, pane, &StudyStore::activePaneChanged); }

void StudyStore::setFocusedUnits(const PaneUnits& units) { assign(m_focusedUnits, units, &StudyStore::focusedUnitsChanged); }

void StudyStore::setReadingUnits(const PaneUnits& units) { assign(m_readingUnits, units, &StudyStore::readingUnitsChanged); }

void StudyStore::setBrowsedPages(const PanePages& pages) { assign(m_browsedPages, pages, &StudyStore::browsedPagesChanged); }

void StudyStore::setPaginationGaps(const PaneGaps& gaps)
{
    replace(m_paginationGaps, gaps, &StudyStore::paginationGapsChanged);
}

void StudyStore::setStepping(bool stepping) { assign(m_stepping, stepping, &StudyStore::steppingChanged); }

void StudyStore::setGlossLemmas(const GlossLemmas& lemmas) { assign(m_glossLemmas, lemmas, &StudyStore::glossLemmasChanged); }

void StudyStore::setSaved(const QList<Passage>& saved) { assign(m_saved, saved, &StudyStore::savedChanged); }

// Changes memory only. Sets compare without regard to order, so the same ids in another order do
// not notify.
void StudyStore::setSavedIDs(const QSet<qint64>& ids) { assign(m_savedIDs, ids, &StudyStore::savedIDsChanged); }

template <typename Record>
QList<Record> StudyStore::load(KeptList<QJsonValue>& list)
{
    const QVariant stored = m_defaults.value(list.key());
    if (!stored.isValid())
        return {};
    // A stored value that is no JSON array reaches the list as none, not as an empty array.
    // Elements that are no objects are declined one by one, so a bad entry does not cost the
    // others.
    return list.read<Record>(storedArray(stored), [](const QJsonValue& element) -> std::optional<Record> {
        if (!element.isObject())
            return std::nullopt;
        return Record::fromJson(element.toObject());
    });
}

template <typename Record>
void StudyStore::store(const QList<Record>& records, KeptList<QJsonValue>& list, Write write)
{
    QList<QJsonValue> readable;
    readable.reserve(records.size());
    for (const Record& record : records)
        readable.append(record.toJson());
    QJsonArray array;
    // The list returns the records together with the elements it kept from reading; writing the
    // records alone would erase those from the settings.
    for (const QJsonValue& element : list.written(m_defaults, std::move(readable)))
        array.append(element);
    // Must stay a byte array, as storedArray refuses any other type on the next start.
    const QByteArray data = QJsonDocument(array).toJson(QJsonDocument::Compact);
    if (write == Write::heldBack)
        m_defaults.setValueSoon(list.key(), data);
    else
        m_defaults.setValue(list.key(), data);
}

// The template bodies live in this source file, so other sources can link only to the
// instantiations listed here. A new record type needs its own load and store lines.
template QList<RecentSearch> StudyStore::load<RecentSearch>(KeptList<QJsonValue>&);
template QList<ReadingSession> StudyStore::load<ReadingSession>(KeptList<QJsonValue>&);
template void StudyStore::store<RecentSearch>(const QList<RecentSearch>&, KeptList<QJsonValue>&, Write);
template void StudyStore::store<ReadingSession>(const QList<ReadingSession>&, KeptList<QJsonValue>&, Write);
