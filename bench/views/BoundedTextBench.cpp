// Text that costs more than it shows, met in the main window on the sample
// library at 1280 x 800: a letter under 20,000 marks and 100 KB of Latin text
// pasted into the home search field, then a letter typed; the letter sent as a
// study-chat question, then a passage step; a passage step onto a passage with
// a note of a megabyte. Each interaction is timed from the user's action until
// the window is drawn again; an iteration's time is its longest interaction,
// the most the window stands still, and each interaction is a counter of its own.
#include "app/HomeView.h"
#include "app/MainWindow.h"
#include "app/SearchField.h"
#include "chat/StudyChatStore.h"
#include "chat/views/ChatComposer.h"
#include "chat/views/StudyChatPanel.h"
#include "library/LibraryRepository.h"
#include "settings/Consent.h"
#include "settings/Defaults.h"
#include "state/AnnotationStore.h"
#include "state/StudyStore.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <map>

namespace {

const QSize windowSize{1280, 800};

QString markedLetter() { return QStringLiteral("ظ") + QString(QChar(0x064E)).repeated(20000); }

QString latinText() { return QStringLiteral("Lorem ipsum dolor sit amet, ").repeated(100 * 1024 / 28); }

QCoro::Task<> awaited(QCoro::Task<> task, bool& done)
{
    co_await std::move(task);
    done = true;
}

// The main window over the shipped sample library, in English, on settings
// and notes of its own.
struct Window {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    std::unique_ptr<StudyStore> store;
    std::unique_ptr<MainWindow> window;
    QImage image{windowSize, QImage::Format_ARGB32_Premultiplied};

    Window()
    {
        StudyStore::Services services;
        services.openLibrary = [] { return ActorStudyLibrary::open(LibraryRepository::bundledURL()); };
        services.notesPath = dir.filePath(QStringLiteral("Notes.store"));
        store = std::make_unique<StudyStore>(defaults, services);
        store->setLanguage(AppLanguage::english);
        window = std::make_unique<MainWindow>(*store);
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(windowSize);
        window->show();
        settleUntil([&] { return !store->loading(); });
        settle();
    }

    ~Window()
    {
        window.reset();
        store.reset();
    }

    static void settleUntil(const std::function<bool()>& done)
    {
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // From the action until the window is drawn again, in milliseconds.
    double interact(const std::function<void()>& action)
    {
        QElapsedTimer clock;
        clock.start();
        action();
        settle();
        window->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        return double(clock.nsecsElapsed()) / 1e6;
    }

    void await(QCoro::Task<> task)
    {
        bool done = false;
        awaited(std::move(task), done);
        settleUntil([&] { return done; });
    }

    // The reader on top with the passage at this place of the library open.
    Passage read(qsizetype index)
    {
        const QList<Passage> passages = LibraryRepository(LibraryRepository::bundledURL()).passages(1);
        const Passage passage = passages.at(index);
        await(store->open(passage));
        settle();
        return passage;
    }
};

void paste(QWidget* field, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QMetaObject::invokeMethod(field, "paste");
}

void type(QWidget* field, const QString& letter, Qt::Key key = Qt::Key_unknown)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, letter);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, letter);
    QApplication::sendEvent(field, &release);
}

// Sets the iteration's time to its longest interaction and adds each
// interaction's time to its counter.
class Interactions {
public:
    explicit Interactions(benchmark::State& state) : m_state(state) {}
    ~Interactions()
    {
        for (const auto& [name, total] : m_totals)
            m_state.counters[name] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    }

    void add(const char* name, double milliseconds)
    {
        m_totals[name] += milliseconds;
        m_longest = std::max(m_longest, milliseconds);
    }
    void endIteration()
    {
        m_state.SetIterationTime(m_longest / 1000);
        m_longest = 0;
    }

private:
    benchmark::State& m_state;
    std::map<std::string, double> m_totals;
    double m_longest = 0;
};

void pasteIntoSearch(benchmark::State& state, const QString& text, const QString& letter, Qt::Key key)
{
    Window shown;
    HomeView* home = shown.window->findChild<HomeView*>();
    if (!home) {
        state.SkipWithError("no home screen");
        return;
    }
    SearchField* field = home->field();
    field->setFocus();
    Interactions interactions(state);
    qsizetype kept = 0;
    for (auto _ : state) {
        interactions.add("paste_ms", shown.interact([&] { paste(field, text); }));
        interactions.add("type_ms", shown.interact([&] { type(field, letter, key); }));
        interactions.endIteration();
        kept = field->toPlainText().size();
        shown.store->setQuery(QString());
        shown.settle();
    }
    // What the field held at the end, in code units.
    state.counters["kept_units"] = double(kept);
}

void SearchFieldPasteMarks(benchmark::State& state)
{
    pasteIntoSearch(state, markedLetter(), QStringLiteral("ب"), Qt::Key_unknown);
}
BENCHMARK(SearchFieldPasteMarks)->UseManualTime()->Unit(benchmark::kMillisecond);

void SearchFieldPasteLong(benchmark::State& state) { pasteIntoSearch(state, latinText(), QStringLiteral("a"), Qt::Key_A); }
BENCHMARK(SearchFieldPasteLong)->UseManualTime()->Unit(benchmark::kMillisecond);

// The chat answers at once, as a short answer would arrive.
QCoro::Task<ChatAnswer> answerAtOnce(std::shared_ptr<StudyLibrary>, QString, ChatReadingContext, QList<ChatHistoryTurn>,
                                     QString, StudyChatStore::Activity, ChatStopToken)
{
    ChatAnswer answer;
    answer.blocks = {{QStringLiteral("الماء المطلق طهور في نفسه مطهر لغيره."), {}}};
    co_return answer;
}

void ChatQuestionPasteMarks(benchmark::State& state)
{
    Window shown;
    shown.defaults.setValue(Consents::key(Consent::studyChat), true);
    StudyChatStore* chat = shown.store->chat();
    chat->setEngine(answerAtOnce);
    chat->setExpanded(true);
    shown.read(1);
    auto* panel = shown.window->findChild<StudyChatPanel*>();
    if (!panel || !panel->isVisible()) {
        state.SkipWithError("no chat panel in the reader");
        return;
    }
    ChatComposer* composer = panel->composer();
    composer->setFocus();
    Interactions interactions(state);
    bool forward = true;
    qsizetype answered = 0;
    for (auto _ : state) {
        interactions.add("paste_ms", shown.interact([&] { paste(composer, markedLetter()); }));
        interactions.add("send_ms", shown.interact([&] { type(composer, QStringLiteral("\r"), Qt::Key_Return); }));
        interactions.add("step_ms", shown.interact([&] { shown.await(shown.store->step(forward)); }));
        interactions.endIteration();
        answered += chat->turns().size() == 1 && chat->turns().first().answer ? 1 : 0;
        forward = !forward;
        chat->stop();
        chat->setTurns({});
        chat->setDraft(QString());
        shown.settle();
    }
    state.counters["answered"] = benchmark::Counter(double(answered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ChatQuestionPasteMarks)->UseManualTime()->Unit(benchmark::kMillisecond);

void MarginCardLongNote(benchmark::State& state)
{
    Window shown;
    shown.read(1);
    const Passage noted = shown.read(2);
    const QString note = QStringLiteral("ويستحبّ ").repeated(1024 * 1024 / 8);
    if (!shown.store->annotations()->addNote(AnnotationTarget{QStringLiteral("passage"), noted.id}, noted.id,
                                             TextRange{0, 3}, noted.text.left(3), note,
                                             TextPlace{QStringLiteral("matn"), noted.volume, noted.page})) {
        state.SkipWithError("the note could not be added");
        return;
    }
    Interactions interactions(state);
    for (auto _ : state) {
        shown.await(shown.store->step(false));
        shown.settle();
        interactions.add("step_ms", shown.interact([&] { shown.await(shown.store->step(true)); }));
        interactions.endIteration();
    }
    state.counters["on_noted_passage"] = shown.store->passage() && shown.store->passage()->id == noted.id ? 1 : 0;
}
BENCHMARK(MarginCardLongNote)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
