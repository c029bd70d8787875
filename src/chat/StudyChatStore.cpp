/*
 * Runs the chat one question at a time and keeps its turns for display. send captures the reader's
 * position, appends a turn and starts the answer coroutine, which awaits the engine and writes the
 * outcome into that turn. Two values tie a running question to the store: m_stop is the switch
 * that ends its work, and m_generation marks it as current. Replacing the generation makes the
 * callbacks and outcome of an older question fall away. Texts set here for the reader pass through
 * L, so failures are kept in English until that point.
 */
#include "chat/StudyChatStore.h"

#include "chat/ChatConnectionError.h"
#include "chat/ChatJson.h"
#include "chat/OpenAIStudyTransport.h"
#include "chat/StudyChatClient.h"
#include "chat/StudyChatError.h"
#include "library/CancelledError.h"
#include "library/SorvikEdition.h"
#include "settings/AppLanguage.h"
#include "state/ChangeNotification.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"
#include "state/TextClusters.h"

#include <QPointer>

namespace {

// The client lives in this frame for as long as its answer runs.
QCoro::Task<ChatAnswer> askClient(std::chrono::milliseconds timeout, std::shared_ptr<StudyLibrary> library,
                                  QString question, ChatReadingContext context, QList<ChatHistoryTurn> history,
                                  QString language, StudyChatStore::Activity activity, ChatStopToken stop)
{
    StudyChatClient client(std::move(library), std::make_shared<OpenAIStudyTransport>(timeout),
                           SorvikEdition::current());
    co_return co_await client.answer(std::move(question), std::move(context), std::move(history), std::move(language),
                                     std::move(activity), std::move(stop));
}

// The failure's English description; the caller looks it up.
QString failureText(const std::exception_ptr& failure)
{
    try {
        // Chat and connection errors describe themselves; whatever is not listed here falls
        // through to the general description of StudyStore.
        std::rethrow_exception(failure);
    } catch (const StudyChatError& error) {
        return error.description();
    } catch (const ChatConnectionError& error) {
        return error.description();
    } catch (const JsonReadError& error) {
        // The parser's words say where the text broke, which helps a report
        // but not the reader.
        qWarning("The chat service's reply is not JSON: %s", qUtf8Printable(error.description()));
        return QStringLiteral("The chat service’s reply could not be read. Please try again.");
    } catch (...) {
        return StudyStore::describe(failure);
    }
}

} // namespace

StudyChatStore::StudyChatStore(QObject* parent)
    : QObject(parent)
    , m_engine(openAIEngine())
{
}

StudyChatStore::Engine StudyChatStore::openAIEngine(std::chrono::milliseconds timeout)
{
    // The lambda is not a coroutine itself: it passes the timeout by value into askClient's frame,
    // so the running task does not depend on the lambda's captures staying alive.
    return [timeout](std::shared_ptr<StudyLibrary> library, QString question, ChatReadingContext context,
                     QList<ChatHistoryTurn> history, QString language, Activity activity, ChatStopToken stop) {
        return askClient(timeout, std::move(library), std::move(question), std::move(context), std::move(history),
                         std::move(language), std::move(activity), std::move(stop));
    };
}

StudyChatStore::~StudyChatStore()
{
    // A request in flight is aborted rather than left to run after quit.
    if (m_stop)
        m_stop->stop();
}

// A question already running is unaffected, because answer holds its own copy of the engine.
void StudyChatStore::setEngine(Engine engine) { m_engine = std::move(engine); }

void StudyChatStore::setExpanded(bool expanded) { assignIfChanged(*this, m_expanded, expanded, &StudyChatStore::expandedChanged); }

void StudyChatStore::setDraft(const QString& draft) { assignIfChanged(*this, m_draft, draft, &StudyChatStore::draftChanged); }

void StudyChatStore::setTurns(const QList<StudyChatTurn>& turns)
{
    // Announces the change without comparing the lists, unlike the setters that go through
    // assignIfChanged.
    m_turns = turns;
    Q_EMIT turnsChanged();
}

void StudyChatStore::setRunning(bool running) { assignIfChanged(*this, m_running, running, &StudyChatStore::runningChanged); }

void StudyChatStore::setActivity(const QString& activity) { assignIfChanged(*this, m_activity, activity, &StudyChatStore::activityChanged); }

QString StudyChatStore::unitSuffix(const Commentary& unit)
{
    // A unit titled "Notes" in volume 2, page 14 gives " · Notes 2:14", with the leading separator
    // ready to follow a passage label.
    return QStringLiteral(" · ") + unit.title + QLatin1Char(' ') + QString::number(unit.volume) + QLatin1Char(':')
        + QString::number(unit.page);
}

QString StudyChatStore::passageLabel(const Passage& passage)
{
    // Chapter "Travel", volume 1, page 30, position 4 reads "Travel · Matn 1:30 · Passage 4"
    // before the two words are looked up in the interface language.
    return passage.chapterTitle + QStringLiteral(" · ") + L(QStringLiteral("Matn")) + QLatin1Char(' ')
        + QString::number(passage.volume) + QLatin1Char(':') + QString::number(passage.page) + QStringLiteral(" · ")
        + L(QStringLiteral("Passage")) + QLatin1Char(' ') + QString::number(passage.position);
}

void StudyChatStore::send(StudyStore& store, const QStringList& panes)
{
    const QString question = trimmedCharacters(m_draft);
    // Returns without a message, and the draft is left as typed because it is cleared only once
    // the question has been accepted.
    if (m_running || question.isEmpty() || exceedsCharacters(question, StudyChatClient::questionLimit))
        return;
    const std::optional<Passage> passage = store.passage();
    const StudyStore::Repository library = store.repository();
    if (!passage || !library)
        return;

    ChatReadingContext context;
    context.passageID = passage->id;
    context.activeSourceID = store.activePane();
    // The matn pane shows the passage itself, so a focused unit is recorded only when another pane
    // is active.
    if (context.activeSourceID != QStringLiteral("matn"))
        context.focusedUnitID = store.focusedUnit(context.activeSourceID);
    for (const QString& pane : panes) {
        context.visibleUnits.append(store.visibleCommentaries(pane));
        // A pane without a focused unit gets no entry in the map, rather than an entry with a
        // made-up id.
        if (const std::optional<qint64> unit = store.focusedUnit(pane))
            context.viewportUnitIDs.insert(pane, *unit);
    }
    // The preference is inverted here: hiding unreviewed links restricts the research to checked
    // ones.
    context.checkedOnly = !store.preferences()->configuration().showUnreviewedLinks;

    QString label = passageLabel(*passage);
    if (context.focusedUnitID) {
        // The focused unit may be absent from the visible ones; the label then names the passage
        // alone.
        const auto unit = std::find_if(context.visibleUnits.cbegin(), context.visibleUnits.cend(),
                                       [&](const Commentary& u) { return u.id == *context.focusedUnitID; });
        if (unit != context.visibleUnits.cend())
            label += unitSuffix(*unit);
    }

    QList<ChatHistoryTurn> history;
    // Turns that failed or were stopped have no answer and are left out. The list is built before
    // the new question is appended, so that question does not appear in its own history.
    for (const StudyChatTurn& turn : std::as_const(m_turns)) {
        if (turn.answer)
            history.append({turn.question, turn.contextLabel, *turn.answer});
    }

    StudyChatTurn turn;
    turn.id = QUuid::createUuid();
    turn.question = question;
    turn.contextLabel = label;
    // Appending and trimming happen on a copy, so observers hear of one change and do not see a
    // list above the limit.
    QList<StudyChatTurn> turns = m_turns;
    turns.append(turn);
    // Drops the oldest turns: a full list that gains one turn loses one from the front. Positions
    // shift, which is why answer finds its turn by id.
    if (turns.size() > turnLimit)
        turns.remove(0, turns.size() - turnLimit);
    setTurns(turns);

    // Taken before anything is announced, so an observer that stops at once
    // stops this question.
    const QUuid generation = QUuid::createUuid();
    m_generation = generation;
    const ChatStopToken stopToken = std::make_shared<ChatStop>();
    m_stop = stopToken;
    setDraft(QString());
    setRunning(true);
    setActivity(L(QStringLiteral("Reading the text…")));
    // Named in English for the model's instructions; any interface language other than Arabic asks
    // for English.
    const QString language =
        store.language() == AppLanguage::arabic ? QStringLiteral("Arabic") : QStringLiteral("English");

    // Dropping the task handle leaves the coroutine running to its end.
    answer(m_engine, library, question, std::move(context), std::move(history), language, turn.id, generation, stopToken);
}

QCoro::Task<> StudyChatStore::answer(Engine engine, std::shared_ptr<StudyLibrary> library, QString question,
                                     ChatReadingContext context, QList<ChatHistoryTurn> history, QString language,
                                     QUuid turnID, QUuid generation, ChatStopToken stop)
{
    // send does not wait for this coroutine, so the parameters are taken by value and live in its
    // frame, and the store itself is watched through a QPointer.
    const QPointer<StudyChatStore> self(this);
    // Carries the generation of its own question, so a tool announced after a stop cannot
    // overwrite the activity of a later question.
    Activity activity = [self, generation](const QString& toolName) {
        if (self)
            self->updateActivity(toolName, generation);
    };
    std::optional<ChatAnswer> answered;
    std::exception_ptr failure;
    // Everything thrown is caught here, because send drops the task and nobody would receive the
    // exception.
    try {
        answered = co_await engine(std::move(library), std::move(question), std::move(context), std::move(history),
                                   std::move(language), std::move(activity), stop);
    } catch (...) {
        failure = std::current_exception();
    }
    // The store may have gone with the program while the engine worked.
    if (!self || m_generation != generation)
        co_return;
    // Searched for only after the wait, since the list may have been replaced or trimmed meanwhile
    // and an earlier iterator would dangle.
    const auto turn = std::find_if(m_turns.begin(), m_turns.end(), [&](const StudyChatTurn& t) { return t.id == turnID; });
    // A turn removed meanwhile takes no outcome, yet the question is over all the same.
    if (turn != m_turns.end()) {
        if (answered && !stop->isStopped()) {
            turn->answer = *answered;
            Q_EMIT turnsChanged();
        } else if (failure) {
            // The switch can be set while the generation still matches, for instance if the engine
            // ends during the call to stop() on the switch. The reader then sees "Stopped" instead
            // of the error that the abort caused.
            turn->error = stop->isStopped() ? L(QStringLiteral("Stopped")) : L(failureText(failure));
            Q_EMIT turnsChanged();
        }
    }
    // Comes after turnsChanged, during which m_running is still true, so an observer that calls
    // send at that moment is turned away.
    finish();
}

void StudyChatStore::finish()
{
    // Lets go of the finished question's switch, so a later stop or the destructor does not
    // trigger it.
    m_stop.reset();
    setRunning(false);
    setActivity(QString());
}

void StudyChatStore::updateActivity(const QString& toolName, const QUuid& generation)
{
    if (generation != m_generation)
        return;
    // A tool name not listed here is shown as a library search, so a new tool needs its own branch
    // to read differently.
    if (toolName == QStringLiteral("read_page"))
        setActivity(L(QStringLiteral("Reading a source page…")));
    else if (toolName == QStringLiteral("read_area"))
        setActivity(L(QStringLiteral("Reading surrounding passages…")));
    else if (toolName == QStringLiteral("list_chapters"))
        setActivity(L(QStringLiteral("Finding the chapter…")));
    else
        setActivity(L(QStringLiteral("Searching the library…")));
}

void StudyChatStore::stop()
{
    // The switch goes first, while m_stop still holds it: resetting the pointer beforehand would
    // leave the request running.
    if (m_stop)
        m_stop->stop();
    m_stop.reset();
    // With a fresh generation the outcome still to come no longer matches, so answer returns
    // without reaching finish. That is why the running state and activity are reset here as well.
    m_generation = QUuid::createUuid();
    setRunning(false);
    setActivity(QString());
    // send appends the new turn and refuses another while one runs, so the question being stopped
    // is the last in the list. A turn that already has its answer keeps it.
    if (!m_turns.isEmpty() && !m_turns.last().answer) {
        m_turns.last().error = L(QStringLiteral("Stopped"));
        Q_EMIT turnsChanged();
    }
}
