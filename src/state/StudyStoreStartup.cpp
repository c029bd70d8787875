#include "state/StudyStore.h"

#include "state/AnnotationStore.h"
#include "state/StudyStoreKeys.h"
#include "state/WhileAlive.h"

#include <QPointer>

#include <algorithm>

namespace {

// The integer stored under the key, 0 when there is none.
qint64 storedInteger(const Defaults& defaults, const QString& key)
{
    const QVariant value = defaults.value(key);
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return 0;
    return value.toLongLong();
}

bool storedFlag(const Defaults& defaults, const QString& key)
{
    const QVariant value = defaults.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

QCoro::Task<> StudyStore::start()
{
    // Both windows start the store at launch; the flag keeps the second out
    // while the first still waits for the library to open.
    if (m_repository || m_openingLibrary)
        co_return;
    AppAppearances::apply(m_appearance);

    m_openingLibrary = true;
    Repository library;
    const QPointer<StudyStore> alive(this);
    try {
        library = co_await whileAlive(*this, m_services.openLibrary());
    } catch (...) {
        if (!alive)
            co_return;
        m_openingLibrary = false; // the next start-up tries again
        setError(describe(std::current_exception()));
        setLoading(false);
        co_return;
    }
    m_openingLibrary = false;
    setRepository(library);

    try {
        // Not stored: start-up writes back nothing the user did not change,
        // and the ids are moved again at every start until a bookmark is.
        const QList<qint64> migrated = co_await whileAlive(*this, library->migratedPassageIDs(m_savedIDs.values()));
        setSavedIDs(QSet<qint64>(migrated.cbegin(), migrated.cend()));

        setChapters(co_await whileAlive(*this, library->chapters()));
        setSources(co_await whileAlive(*this, library->sources()));
        setStatistics(co_await whileAlive(*this, library->statistics()));
        setSaved(co_await whileAlive(*this, library->savedPassages(m_savedIDs.values())));

        co_await m_annotations->reconcile(*library); // reports its own failures
        if (!alive)
            co_return;

        // The last passage comes back as it was left: not recorded again, and
        // the reader shows only when it was on top.
        const qint64 lastID = storedInteger(m_defaults, StudyStoreKeys::lastPassageID);
        if (lastID > 0) {
            if (const std::optional<Passage> last = co_await whileAlive(*this, library->passage(lastID))) {
                const bool wasReading = storedFlag(m_defaults, StudyStoreKeys::wasReading);
                setPassage(last);
                if (wasReading) {
                    // "wasReading" holds true already.
                    assign(m_path, QList<Route>{Route::reader()}, &StudyStore::pathChanged);
                    recordReading(*last);
                }
                co_await loadCommentaries(*last);
            }
        }
    } catch (...) {
        if (alive)
            setError(describe(std::current_exception()));
    }
    if (alive)
        setLoading(false);
}

QCoro::Task<> StudyStore::open(Passage passage)
{
    // The passage is announced once the old one's panes are cleared, so a view
    // that follows it never shows the new passage with the old units; the
    // panes' own signals already see the new passage.
    const bool changed = m_passage != passage;
    m_passage = passage;
    setCommentaries({});
    setGlossLemmas({});
    setFocusedUnits({});
    setReadingUnits({});
    setBrowsedPages({});
    setPaginationGaps({});
    if (changed)
        Q_EMIT passageChanged();
    // Held back with the session: a reader stepping through passages would
    // otherwise write and sync the whole settings file at every step.
    m_defaults.setValueSoon(StudyStoreKeys::lastPassageID, passage.id);
    recordReading(passage);
    if (m_path.isEmpty() || !m_path.last().isReader())
        appendToPath(Route::reader());
    co_await loadCommentaries(passage);
}

QCoro::Task<> StudyStore::open(qint64 id)
{
    const Repository library = m_repository;
    if (!library)
        co_return;
    std::optional<Passage> found;
    const QPointer<StudyStore> alive(this);
    try {
        found = co_await whileAlive(*this, library->passage(id));
    } catch (...) {
        if (alive)
            setError(describe(std::current_exception()));
        co_return;
    }
    if (found)
        co_await open(*found);
}

void StudyStore::storeSavedIDs()
{
    QList<qint64> ids = m_savedIDs.values();
    std::sort(ids.begin(), ids.end());
    QVariantList stored;
    for (const qint64 id : ids)
        stored.append(id);
    m_defaults.setValue(m_storedSavedIDs.key(), m_storedSavedIDs.written(m_defaults, std::move(stored)));
}
