#include "app/BookPageScreen.h"
#include "app/ContentView.h"
#include "app/HomeView.h"
#include "app/MainWindow.h"
#include "app/NavigationStack.h"
#include "app/SidebarView.h"
#include "app/SorvikApp.h"
#include "app/WelcomeSheet.h"
#include "chat/views/ChatComposer.h"
#include "chat/views/ChatTurnView.h"
#include "chat/views/CitationButton.h"
#include "chat/StudyChatStore.h"
#include "chat/views/StudyChatPanel.h"
#include "library/APIKeyStore.h"
#include "reader/NoteBox.h"
#include "reader/ReaderState.h"
#include "reader/ReaderToolBar.h"
#include "reader/ReaderView.h"
#include "reader/ReadingTextView.h"
#include "screens/BookPageView.h"
#include "state/AnnotationStore.h"
#include "settings/Consent.h"
#include "settings/Defaults.h"
#include "state/StudyStore.h"
#include "support/AIServiceStandIn.h"
#include "support/AwaitTask.h"
#include "support/PrivateSession.h"
#include "support/ResponsesReplies.h"
#include "support/widgets/Screenshots.h"
#include "views/InterfaceLanguage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace ResponsesReplies;

namespace {

// A phrase of the matn's first passage, typed into the home search.
const QString phrase = QStringLiteral("لصحة الصلاة");
const QString question = QStringLiteral("ما شرط صحة الصلاة؟");
// Typed into the note editor, then compared letter for letter with the stored note, both before
// and after the restart.
const QString noteText = QStringLiteral("شرط لا ركن");

// The main road a scholar takes through the program, in process, on the
// shipped sample library and the settings and notes of a HOME of its own,
// with the AI service answered on the loopback.
class MainRoadTest : public ::testing::TestWithParam<AppLanguage> {
protected:
    // TearDown resets the app before the service, so that the app is gone before the server it
    // sends its requests to.
    std::unique_ptr<AIServiceStandIn> service;
    std::unique_ptr<SorvikApp> app;
    // Other test programs run at the same time on scripts/test's HOME; this
    // one's language and notes must not reach them.
    QTemporaryDir home;
    // What SetUp found in the environment, put back by TearDown. The names are string literals, so
    // the bare pointers stay valid for the life of the fixture.
    QList<std::pair<const char*, QByteArray>> savedEnvironment;
    // Set anew by start() for each app. After app.reset() it belongs to the app that is gone and
    // must not be used until start() has run again.
    MainWindow* window = nullptr;

    // Keeps the pictures of the two runs apart: both save under the same step names, and without
    // it the second would overwrite the first.
    QString suffix() const { return GetParam() == AppLanguage::arabic ? QStringLiteral("ar") : QStringLiteral("en"); }

    void SetUp() override
    {
        SORVIK_USE_PRIVATE_SESSION();
        // A first run: no settings and no notes, before anything reads them.
        ASSERT_TRUE(home.isValid());
        // Each folder is named after its variable, such as XDG_DATA_HOME inside the temporary
        // directory. The folders must be in place before the app, the settings or the annotation
        // store work out their paths.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            savedEnvironment.append({name, qgetenv(name)});
            const QString folder = home.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QDir().mkpath(folder));
            qputenv(name, folder.toLocal8Bit());
        }
        // Stops the run here if the settings file would still lie outside the temporary directory,
        // before a step can write to it.
        ASSERT_TRUE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sorvik"))
                        .fileName()
                        .startsWith(home.path()));
        // The same check for the notes: the later counts of exactly one note and one highlight
        // hold only on a store that starts empty.
        ASSERT_TRUE(AnnotationStore::defaultPath().startsWith(home.path()));
        // A language already stored would mean this is not a first run, and the language page of
        // the welcome could not be relied on.
        ASSERT_FALSE(Defaults::standard().contains(QStringLiteral("appLanguage")));
        service = std::make_unique<AIServiceStandIn>();
    }

    // The environment is restored last, so that whatever the app writes while it closes still goes
    // to the temporary directory. A variable that was unset comes back empty, which the XDG rules
    // treat as unset.
    void TearDown() override
    {
        app.reset();
        service.reset();
        // One round may post further events, so several are run to let the work left by the app
        // and the service drain.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // The interface language and layout direction belong to the process, not to the app
        // object, so the Arabic run would otherwise leave them to the next test.
        applyInterfaceLanguage(AppLanguage::english);
        for (const auto& [name, value] : savedEnvironment)
            qputenv(name, value);
    }

    // Called twice in the test: for the first run and again after the quit, when the same folders
    // are still set. A failed ASSERT leaves only this function, as in the other helpers;
    // GoogleTest marks the test as failed and the caller goes on.
    void start()
    {
        app = std::make_unique<SorvikApp>();
        window = app->newWindow();
        window->resize(1280, 820);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The store loads after the window is already up, so the steps that read it must wait for
        // this.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->store().loading(); }, 10000));
    }

    // Takes the modal dialog when one is open, otherwise the window. The step "reader" in the
    // Arabic run gives e2e-reader-ar.png. A picture that can't be saved fails the test without
    // ending it.
    void shot(const QString& step)
    {
        QCoreApplication::processEvents();
        QWidget* top = QApplication::activeModalWidget();
        const QImage image = (top && top != window ? top : window)->grab().toImage();
        EXPECT_TRUE(image.save(screenshotPath(QStringLiteral("e2e-%1-%2.png").arg(step, suffix()))));
    }

    StudyStore& store() const { return app->store(); }
    NavigationStack* stack() const { return window->content()->stack(); }
    // Null while another page, such as the home view, is on top of the stack. It is looked up at
    // each call, so it follows the navigation; the waits test it before they use it.
    ReaderView* reader() const { return qobject_cast<ReaderView*>(stack()->currentWidget()); }

    // Null both when there is no such child and when it is hidden, so it can serve as a wait
    // condition. Only the first child of that name is looked at, and a child counts as hidden when
    // one of its parents is.
    template <typename T = QWidget>
    T* shown(QWidget* in, const QString& name) const
    {
        T* found = in->findChild<T*>(name);
        return found && found->isVisible() ? found : nullptr;
    }

    // A null widget is reported here, so callers can pass the result of a lookup straight in.
    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // The toolbar makes a button for each action it holds, and the click has to land on that
    // button. Null if the action is not in the toolbar or is shown by another kind of widget.
    QToolButton* toolButton(QAction* action) const
    {
        return qobject_cast<QToolButton*>(reader()->toolBar()->widgetForAction(action));
    }

    ReadingTextView* matnText() const
    {
        QWidget* matn = reader()->findChild<QWidget*>(QStringLiteral("matn"));
        return matn ? matn->findChild<ReadingTextView*>() : nullptr;
    }

    // The viewport point in the middle of the first occurrence of word in the text.
    static QPoint pointOf(ReadingTextView* view, const QString& word)
    {
        // Positions in the plain text match those of the document. A six-letter word found at 10
        // puts the cursor at 13, well inside the word, so that a click there can't fall on its
        // neighbour. A missing word is reported with EXPECT because ASSERT can't be used in a
        // function that returns a value.
        const int at = view->document()->toPlainText().indexOf(word);
        EXPECT_GE(at, 0) << word.toStdString();
        QTextCursor cursor(view->document());
        cursor.setPosition(at + int(word.size()) / 2);
        return view->cursorRect(cursor).center();
    }

    // Typed as an input method hands Arabic in: one committed string per letter.
    static void type(QWidget* widget, const QString& text)
    {
        // The events go straight to the widget, whether or not it has the focus, so the caller
        // must pass the one that really takes the text.
        for (const QChar letter : text) {
            QInputMethodEvent event;
            event.setCommitString(QString(letter));
            QApplication::sendEvent(widget, &event);
        }
    }

    // Sends the context menu event itself rather than a right button press. It goes to the
    // viewport, whose coordinates pointOf() returns, and it has been handled by the time this
    // returns.
    static void rightClick(ReadingTextView* view, QPoint point)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &event);
    }

    // Entries are matched by their translated text, so callers give the English wording in both
    // runs. The action is triggered directly, without a click on the menu.
    static void choose(QMenu* menu, const QString& english)
    {
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == L(english)) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no menu entry " << english.toStdString();
    }

    // Filters the whole store, not only the open passage, so the counts in the test cover
    // everything made since the first run.
    QList<Annotation> annotations(const QString& kind) const
    {
        QList<Annotation> found;
        for (const Annotation& annotation : store().annotations()->all())
            if (annotation.kind == kind)
                found.append(annotation);
        return found;
    }

    // Returns copies, so the rows can still be read after the model changes. They keep the order
    // of the sidebar.
    QList<SidebarRow> sidebarRows(SidebarRow::Kind kind) const
    {
        QList<SidebarRow> found;
        SidebarListModel* model = window->content()->sidebar()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (const SidebarRow* row = model->row(model->index(i, 0)); row && row->kind == kind)
                found.append(*row);
        return found;
    }
};

TEST_P(MainRoadTest, FromTheFirstRunThroughTheReaderAndTheChatToARestart)
{
    // The model searches the library once, then answers quoting what the
    // client offers it.
    service->enqueue(AIServiceStandIn::responsesPath,
                     reply({functionCall(QStringLiteral("search_library"), QStringLiteral("call-1"),
                                         QStringLiteral("{\"query\":\"%1\",\"scope\":\"both\",\"source_id\":null,"
                                                        "\"chapter_id\":null,\"start_position\":null,"
                                                        "\"end_position\":null}")
                                             .arg(phrase))}));
    // The second reply is worked out when the request arrives, because the ids that can be quoted
    // are known only from the schema the client sends. With choices a:0 and b:3 it skips a, which
    // has nothing to quote, and answers with the first quotation of b.
    service->enqueue(AIServiceStandIn::responsesPath, [](const AIServiceStandIn::Request& request) {
        const QList<QPair<QString, qsizetype>> choices = schemaChoices(request.json());
        for (const auto& [id, count] : choices)
            if (count > 0)
                return answer({{id, 0}});
        return AIServiceStandIn::error(500, QStringLiteral("the schema offers no quotation"));
    });
    ASSERT_TRUE(awaitTask(APIKeyStore::save(QStringLiteral("sk-e2e-5c1d"))));
    // Key and consent are stored before start(), since no later step on the road gives them.
    Consents::set(Consent::studyChat, true, Defaults::standard());

    start();
    const QString languageButton = GetParam() == AppLanguage::arabic ? QStringLiteral("language-ar")
                                                                     : QStringLiteral("language-en");

    // The welcome: the language first, then the tour page by page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->content()->welcomeSheet() != nullptr; }, 5000));
    WelcomeSheet* welcome = window->content()->welcomeSheet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(welcome, languageButton) != nullptr; }, 5000));
    shot(QStringLiteral("welcome"));
    click(shown(welcome, languageButton));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(welcome, QStringLiteral("tutorialNext")) != nullptr; }, 5000));
    // The direction must have changed as soon as the language was chosen, without a restart.
    EXPECT_EQ(QGuiApplication::layoutDirection(),
              GetParam() == AppLanguage::arabic ? Qt::RightToLeft : Qt::LeftToRight);
    shot(QStringLiteral("tour"));
    // The last click may destroy the sheet. The QPointer then turns null, which ends the loop
    // before its six clicks are used up and also satisfies the wait below.
    QPointer<WelcomeSheet> sheet = welcome;
    for (int page = 0; page < 6 && sheet; ++page)
        click(shown(sheet.data(), QStringLiteral("tutorialNext")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, 5000));

    // The home search for a phrase of the matn, and its first result.
    auto* home = qobject_cast<HomeView*>(stack()->currentWidget());
    ASSERT_NE(home, nullptr);
    QWidget* field = home->findChild<QWidget*>(QStringLiteral("passageSearch"));
    ASSERT_NE(field, nullptr);
    // A compound field hands its focus to an inner editor. The letters are sent directly to a
    // widget, so they must go to that editor.
    QWidget* edit = field->focusProxy() ? field->focusProxy() : field;
    click(edit);
    type(edit, phrase);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store().results().isEmpty(); }, 5000));
    // A copy, because this passage is the reference point for the rest of the test while the
    // store's results may change.
    const Passage first = store().results().first();
    QWidget* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (row = shown(home, QStringLiteral("passage-%1").arg(first.id))) != nullptr; }, 5000));
    shot(QStringLiteral("search"));
    click(row);

    // The reader: the passage with its pinned commentary panes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader() && store().passage() && store().passage()->id == first.id; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reader()->paneAreas().isEmpty(); }, 5000));
    const QStringList panes = reader()->state().panes();
    ASSERT_FALSE(panes.isEmpty());
    for (const QString& pane : panes)
        EXPECT_NE(reader()->findChild<QWidget*>(QStringLiteral("pane-") + pane), nullptr) << pane.toStdString();
    ASSERT_NE(matnText(), nullptr);
    // The panes' commentary units, linked to the passage, before the picture.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !reader()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^unit-"))).isEmpty(); }, 5000));
    shot(QStringLiteral("reader"));

    // Forward and back with the arrow keys, then with the toolbar.
    const Qt::Key forward = Qt::Key_Left;
    // Left goes forward and Right goes back in both runs, whatever the layout direction of the
    // interface.
    QTest::keyClick(window, forward);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().passage() && store().passage()->id != first.id; }, 5000));
    const qint64 next = store().passage()->id;
    shot(QStringLiteral("next"));
    // A new passage alone does not mean that the step is over, so stepping() must also turn false
    // before the next step is asked for, here and below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store().stepping(); }, 5000));
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().passage()->id == first.id; }, 5000));
    QToolButton* nextButton = toolButton(reader()->readerToolBar()->nextAction());
    ASSERT_NE(nextButton, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nextButton->isEnabled() && !store().stepping(); }, 5000));
    click(nextButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().passage()->id == next; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store().stepping(); }, 5000));
    click(toolButton(reader()->readerToolBar()->previousAction()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().passage()->id == first.id; }, 5000));

    // Highlight a word with the highlighter, and add a note to another.
    click(toolButton(reader()->readerToolBar()->highlighterAction()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader()->state().highlighting(); }, 10000));
    const QString highlighted = QStringLiteral("المطلق");
    // One click inside the word is enough: the check below expects the quote to be the whole word.
    QTest::mouseClick(matnText()->viewport(), Qt::LeftButton, {}, pointOf(matnText(), highlighted));
    ASSERT_TRUE(QTest::qWaitFor([&] { return annotations(Annotation::highlightKind).size() == 1; }, 5000));
    EXPECT_EQ(annotations(Annotation::highlightKind).first().quote, highlighted);
    // The highlighter stays on until it is clicked again, so it is switched off before the text is
    // used for the note and the lookup.
    click(toolButton(reader()->readerToolBar()->highlighterAction()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reader()->state().highlighting(); }, 10000));

    rightClick(matnText(), pointOf(matnText(), QStringLiteral("الحدث")));
    choose(matnText()->openMenu(), QStringLiteral("Add Note…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader()->noteBox() && reader()->noteBox()->isVisible(); }, 5000));
    auto* editor = reader()->noteBox()->findChild<QTextEdit*>(QStringLiteral("noteEditor"));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    type(editor, noteText);
    shot(QStringLiteral("note"));
    click(reader()->noteBox()->findChild<QWidget*>(QStringLiteral("saveButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return annotations(Annotation::noteKind).size() == 1; }, 5000));
    EXPECT_EQ(annotations(Annotation::noteKind).first().text, noteText);

    // The bookmark.
    click(toolButton(reader()->readerToolBar()->bookmarkAction()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().savedIDs().contains(first.id); }, 5000));
    shot(QStringLiteral("marked"));

    // Look a word up, open a commentary hit's book page, then its linked passage.
    rightClick(matnText(), pointOf(matnText(), QStringLiteral("الصلاة")));
    choose(matnText()->openMenu(), QStringLiteral("Look Up"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader()->wordSheet() && reader()->wordSheet()->isVisible(); }, 5000));
    // Following the linked passage closes this sheet and may delete it, so the later wait accepts
    // either a null pointer or a hidden sheet.
    QPointer<QDialog> wordSheet = reader()->wordSheet();
    click(wordSheet->findChild<QWidget*>(QStringLiteral("tab-all")));
    QWidget* hit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The hits are looked up afresh in each round, so a row replaced while the results
            // come in is never kept.
            const QList<QWidget*> hits = wordSheet->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^hit-")));
            hit = hits.isEmpty() ? nullptr : hits.first();
            return hit && hit->isVisible();
        },
        5000));
    shot(QStringLiteral("lookup"));
    click(hit);
    // The book page opens inside the sheet, over its results.
    BookPageView* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return wordSheet && (page = wordSheet->findChild<BookPageView*>()) != nullptr && page->isVisible(); },
        5000));
    QWidget* linked = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<QWidget*> rows = page->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^linkedPassage-")));
            linked = rows.isEmpty() ? nullptr : rows.first();
            return linked && linked->isVisible();
        },
        5000));
    shot(QStringLiteral("page"));
    // Read before the click, which may destroy the row together with its sheet. A row named
    // linkedPassage-42 gives 42.
    const qint64 linkedID = linked->objectName().section(QLatin1Char('-'), 1).toLongLong();
    click(linked);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wordSheet || !wordSheet->isVisible(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader() && store().passage() && store().passage()->id == linkedID; }, 5000));
    shot(QStringLiteral("linked"));

    // Ask the study chat; the stand-in searches, then answers with a quotation
    // the client checks against the library; its evidence opens.
    StudyChatPanel* panel = reader()->findChild<StudyChatPanel*>();
    ASSERT_NE(panel, nullptr);
    // The button toggles, so a click on a panel that is already open would fold it.
    if (!store().chat()->expanded())
        click(panel->toggleButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->composer()->isVisible(); }, 5000));
    click(panel->composer());
    type(panel->composer(), question);
    QTest::keyClick(panel->composer(), Qt::Key_Return);
    // Both conditions are needed: before the question is taken up nothing is running either, and
    // the list of turns is still empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store().chat()->turns().isEmpty() && !store().chat()->running(); }, 20000));
    const StudyChatTurn turn = store().chat()->turns().first();
    ASSERT_TRUE(turn.answer) << (turn.error ? turn.error->toStdString() : std::string());
    EXPECT_FALSE(turn.answer->insufficientEvidence);
    // One request brought the search call and one the answer. A third would mean that the client
    // had asked again.
    EXPECT_EQ(service->requests(AIServiceStandIn::responsesPath).size(), 2);
    ASSERT_FALSE(panel->turnViews().isEmpty());
    ASSERT_FALSE(panel->turnViews().first()->citationButtons().isEmpty());
    shot(QStringLiteral("chat"));
    click(panel->turnViews().first()->citationButtons().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->evidenceSheet() && panel->evidenceSheet()->isVisible(); }, 5000));
    shot(QStringLiteral("evidence"));
    click(panel->evidenceSheet()->findChild<QWidget*>(QStringLiteral("done")));
    // Waits until the panel has let go of the sheet, not merely hidden it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->evidenceSheet(); }, 5000));

    // Back to the passage with the note, and quit.
    const Annotation note = annotations(Annotation::noteKind).first();
    const Annotation highlight = annotations(Annotation::highlightKind).first();
    // The lookup left the reader on the linked passage. The first one is opened again so that the
    // restart has the passage with the note and the highlight to come back to.
    QCoro::waitFor(store().open(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader() && store().passage()->id == first.id; }, 5000));
    app->quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->windows().isEmpty(); }, 5000));
    // With the old app gone, the second start can only know what was written to the folders.
    app.reset();

    // Again on the same HOME: the reader on the last passage, the notes anchored,
    // the sidebar with the bookmark, the session and the recent search.
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().passage() && store().passage()->id == first.id; }, 5000));
    EXPECT_EQ(window->content()->welcomeSheet(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader() != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return annotations(Annotation::noteKind).size() == 1; }, 5000));
    const Annotation keptNote = annotations(Annotation::noteKind).first();
    // The same uuid shows that the note was read back, not made anew.
    EXPECT_EQ(keptNote.uuid, note.uuid);
    EXPECT_EQ(keptNote.text, noteText);
    EXPECT_EQ(keptNote.start, note.start);
    // Start and length count characters of the matn's plain text: a start of 12 and a length of 5
    // cover characters 12 to 16, which must still spell the quote.
    EXPECT_EQ(matnText()->document()->toPlainText().mid(int(keptNote.start), int(keptNote.length)), keptNote.quote);
    ASSERT_EQ(annotations(Annotation::highlightKind).size(), 1);
    const Annotation keptHighlight = annotations(Annotation::highlightKind).first();
    EXPECT_EQ(keptHighlight.uuid, highlight.uuid);
    EXPECT_EQ(matnText()->document()->toPlainText().mid(int(keptHighlight.start), int(keptHighlight.length)),
              keptHighlight.quote);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sidebarRows(SidebarRow::Kind::bookmark).isEmpty(); }, 5000));
    EXPECT_FALSE(sidebarRows(SidebarRow::Kind::session).isEmpty());
    const QList<SidebarRow> searches = sidebarRows(SidebarRow::Kind::recentSearch);
    ASSERT_FALSE(searches.isEmpty());
    // The search was typed letter by letter, yet the newest entry must be the whole phrase and not
    // one of its beginnings.
    EXPECT_EQ(searches.first().title, phrase);
    shot(QStringLiteral("restart"));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainRoadTest, ::testing::Values(AppLanguage::english, AppLanguage::arabic),
                         [](const ::testing::TestParamInfo<AppLanguage>& info) {
                             // GoogleTest appends this to the test's name and allows only letters,
                             // digits and underscores in it.
                             return info.param == AppLanguage::arabic ? "Arabic" : "English";
                         });

} // namespace
