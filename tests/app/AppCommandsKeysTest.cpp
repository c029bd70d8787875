#include "CommandsFixture.h"

#include "app/ContentView.h"
#include "app/SettingsWindow.h"
#include "reader/ReadingCommand.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The keys of the menu commands, as a user presses them. These also run on
// xcb under Xvfb (tests/CMakeLists.txt): offscreen uses other key bindings,
// under which Ctrl+K is nothing to a text field.
namespace {

// A reading text stand-in that records what it was asked to do.
class FakeReadingTarget : public QWidget, public ReadingCommandTarget {
public:
    explicit FakeReadingTarget(QWidget* parent)
        : QWidget(parent)
        , field(new QLineEdit(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
    }

    bool canPerform(ReadingCommand command) const override { return command != refused; }
    void perform(ReadingCommand command) override { performed.append(command); }

    QLineEdit* field;
    std::optional<ReadingCommand> refused;
    QList<ReadingCommand> performed;
};

class AppCommandsKeysTest : public CommandsFixture {
protected:
    // Presses the keys where the focus is, as the keyboard would.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused != nullptr ? focused : static_cast<QWidget*>(window), key, modifiers);
        settle();
    }

    template <typename Field>
    Field* focusedField(const QString& text)
    {
        auto* field = new Field(window->content());
        field->setGeometry(10, 10, 200, 30);
        field->show();
        if constexpr (std::is_same_v<Field, QLineEdit>) {
            field->setText(text);
            field->setCursorPosition(0);
        } else {
            field->setPlainText(text);
            field->moveCursor(QTextCursor::Start);
        }
        field->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 10000));
        return field;
    }
};

TEST_F(AppCommandsKeysTest, CtrlKFromTheReaderReturnsHomeAndAsksForTheSearchField)
{
    open();
    store().setPassage(library->matn[0]);
    store().setPath({Route::chapter(library->chapterList[0]), Route::reader()});
    const qint64 before = store().searchFocusRequest();
    press(Qt::Key_K);
    EXPECT_TRUE(store().path().isEmpty());
    EXPECT_EQ(store().searchFocusRequest(), before + 1);
    // Already home: the field is asked for again.
    press(Qt::Key_K);
    EXPECT_EQ(store().searchFocusRequest(), before + 2);
}

TEST_F(AppCommandsKeysTest, CtrlKInAFieldWithTextDeletesNothing)
{
    open();
    const QString text = QStringLiteral("الماء المطلق");
    QLineEdit* line = focusedField<QLineEdit>(text);
    const qint64 before = store().searchFocusRequest();
    press(Qt::Key_K);
    EXPECT_EQ(line->text(), text);
    EXPECT_EQ(store().searchFocusRequest(), before + 1);

    QPlainTextEdit* plain = focusedField<QPlainTextEdit>(text);
    press(Qt::Key_K);
    EXPECT_EQ(plain->toPlainText(), text);
    EXPECT_EQ(store().searchFocusRequest(), before + 2);

    // The standard editing keys stay with the field, and the menu's items reach it too.
    line = focusedField<QLineEdit>(text);
    press(Qt::Key_A);
    EXPECT_EQ(line->selectedText(), text);
    line->deselect();
    action(Command::selectAll)->trigger();
    EXPECT_EQ(line->selectedText(), text);
    EXPECT_TRUE(action(Command::paste)->isEnabled());
    line->setReadOnly(true);
    line->clearFocus();
    line->setFocus();
    settle();
    EXPECT_FALSE(action(Command::paste)->isEnabled());
    EXPECT_TRUE(action(Command::copy)->isEnabled());
}

TEST_F(AppCommandsKeysTest, ADisabledStepKeyDoesNothingAndAnEnabledOneSteps)
{
    open();
    // On the home screen with a passage open: no stepping.
    store().setPassage(library->matn[0]);
    store().setPath({});
    library->calls.clear();
    press(Qt::Key_BracketRight);
    press(Qt::Key_BracketLeft);
    EXPECT_EQ(store().passage(), library->matn[0]);
    EXPECT_TRUE(library->calls.isEmpty()) << library->calls.join(u' ').toStdString();

    store().setPath({Route::reader()});
    // At the first passage only forward is on.
    press(Qt::Key_BracketLeft);
    EXPECT_EQ(store().passage(), library->matn[0]);
    press(Qt::Key_BracketRight);
    waitFor([&] { return store().passage() == library->matn[1]; });
    waitFor([&] { return !store().stepping(); });
    press(Qt::Key_BracketLeft);
    waitFor([&] { return store().passage() == library->matn[0]; });
}

TEST_F(AppCommandsKeysTest, CtrlDTogglesTheBookmarkAndItsTitle)
{
    open();
    store().setPassage(library->matn[2]);
    store().setPath({Route::reader()});
    press(Qt::Key_D);
    EXPECT_TRUE(store().savedIDs().contains(library->matn[2].id));
    EXPECT_EQ(action(Command::bookmark)->text(), QStringLiteral("Remove Bookmark"));
    press(Qt::Key_D);
    EXPECT_FALSE(store().savedIDs().contains(library->matn[2].id));
    EXPECT_EQ(action(Command::bookmark)->text(), QStringLiteral("Add Bookmark"));
    // Off the reader the key does nothing.
    store().setPath({});
    press(Qt::Key_D);
    EXPECT_TRUE(store().savedIDs().isEmpty());
}

TEST_F(AppCommandsKeysTest, ReadingCommandsGoToTheNearestTargetAboveTheFocus)
{
    open();
    auto* target = new FakeReadingTarget(window->content());
    target->setGeometry(0, 0, 300, 80);
    target->show();
    target->field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->field->hasFocus(); }, 10000));

    press(Qt::Key_L);
    press(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(target->performed,
              (QList<ReadingCommand>{ReadingCommand::lookUp, ReadingCommand::highlight, ReadingCommand::annotate}));

    // A command the target does not answer does nothing.
    target->performed.clear();
    target->refused = ReadingCommand::lookUp;
    press(Qt::Key_L);
    EXPECT_TRUE(target->performed.isEmpty());

    // With the focus outside any target nothing happens, and nothing breaks.
    auto* outside = new QLineEdit(window->content());
    outside->show();
    outside->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outside->hasFocus(); }, 10000));
    press(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(target->performed.isEmpty());
    EXPECT_EQ(app->windows().size(), 1);
}

TEST_F(AppCommandsKeysTest, HelpKeysAskForTheTour)
{
    open();
    // Ctrl+Shift+?: on an Arabic layout "?" is a shifted key of its own, and the Shift stays.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F1, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Question, Qt::KeyboardModifiers(Qt::ControlModifier)},
          std::pair{Qt::Key_Question, Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}}) {
        QTest::keyClick(window, key, modifiers);
        EXPECT_TRUE(store().showTutorial()) << key;
        store().setShowTutorial(false);
        settle();
    }
}

TEST_F(AppCommandsKeysTest, NewWindowAndCloseWindowKeys)
{
    open();
    press(Qt::Key_N);
    ASSERT_EQ(app->windows().size(), 2);
    MainWindow* other = app->windows().last();
    activate(other);
    press(Qt::Key_W);
    EXPECT_EQ(app->windows(), QList<MainWindow*>{window});
}

TEST_F(AppCommandsKeysTest, TheSettingsWindowAnswersTheCommandKeys)
{
    open();
    store().setPath({Route::reader()});
    press(Qt::Key_Comma);
    SettingsWindow* settings = SettingsWindow::find(store());
    ASSERT_NE(settings, nullptr);
    activate(settings);
    press(Qt::Key_K);
    EXPECT_TRUE(store().path().isEmpty());
    // Close Window closes the window in front, not the main window behind it.
    press(Qt::Key_W);
    EXPECT_EQ(SettingsWindow::find(store()), nullptr);
    EXPECT_EQ(app->windows(), QList<MainWindow*>{window});
}

} // namespace
