/*
 * Runs the settings form on the fixture's store together with a key store that answers only when a
 * test tells it to, so late, refused and overtaken answers can be played in a fixed order. Showing
 * the form asks whether a key is present, and Save or Remove asks for a save; each request waits
 * as a promise in a list, the test answers it by index, then calls settle() before it looks at the
 * form again. The other tests work through the form's controls and read the store, or change the
 * store and read the controls. Widgets are mostly found by their visible English text, so a
 * changed label breaks the lookup.
 */
#include "views/ExternalLinks.h"
#include "screens/FontPreview.h"
#include "screens/GroupedForm.h"
#include "screens/SettingsForm.h"
#include "settings/AppLanguage.h"
#include "settings/Consent.h"
#include "state/ReaderPreferences.h"
#include "support/widgets/Readability.h"
#include "support/widgets/Screenshots.h"
#include "views/RelabelHost.h"

#include "views/SettingsSections.h"
#include "views/ViewStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoroFuture>
#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Searches all descendants, not just direct children, and returns the first whose whole text
// matches, or null when there is none. Name a narrower Widget when another kind of button could
// carry the same text; the type must have text().
template <typename Widget = QAbstractButton>
Widget* findByText(const QWidget* root, const QString& text)
{
    for (Widget* widget : root->findChildren<Widget*>()) {
        if (widget->text() == text)
            return widget;
    }
    return nullptr;
}

// Keeps the form's order and gives an empty string for a section without a header, so comparing
// the list checks number, order and titles at once.
QStringList headers(const SettingsForm& form)
{
    QStringList titles;
    for (const FormSection* section : form.form()->sections())
        titles.append(section->header());
    return titles;
}

// A key store whose answers the test gives, in any order.
class FakeKeyStore {
public:
    // QPromise can be moved but not copied; holding it by shared pointer keeps Pending copyable
    // for QList and lets the test finish the same promise whose future the form awaits.
    struct Pending {
        QString argument;
        std::shared_ptr<QPromise<bool>> promise;

        void answer(bool value)
        {
            // The result must go in before finish(): QPromise ignores results added to a finished
            // future, and the waiting coroutine would wake with nothing to read.
            promise->addResult(value);
            promise->finish();
        }
    };

    // Requests stay in the list after they are answered, so an index names the same request for
    // the whole test: presence[1] is the second check ever made.
    QList<Pending> presence;
    QList<Pending> saves;

    // A promise dropped unanswered would end its future without a result,
    // which the awaiting side cannot read.
    ~FakeKeyStore()
    {
        // Only open requests are answered here. Those a test has already answered are finished and
        // must not be given a second result.
        for (QList<Pending>* list : {&presence, &saves}) {
            for (Pending& pending : *list) {
                if (!pending.promise->future().isFinished())
                    pending.answer(false);
            }
        }
    }

    // The returned functions capture this, so the fake must outlive every call to them. The
    // request is recorded before wait() starts, which is why a test can count saves right after a
    // click, without settle().
    SettingsForm::KeyStore keyStore()
    {
        // A presence check carries no key, so its argument is left empty. The lambdas are plain
        // functions that call a coroutine: a coroutine lambda would reach its captures through the
        // closure, which may be gone when it resumes.
        return {[this] { return wait(pending(presence, {})); },
                [this](QString key) { return wait(pending(saves, std::move(key))); }};
    }

private:
    static QFuture<bool> pending(QList<Pending>& list, QString argument)
    {
        auto promise = std::make_shared<QPromise<bool>>();
        // Marks the work as running before anyone gets the future, so it counts as unfinished
        // until answer() is called.
        promise->start();
        list.append({std::move(argument), promise});
        return promise->future();
    }

    // Free of the fake, so nothing dangles when the form or the fake goes first.
    static QCoro::Task<bool> wait(QFuture<bool> future) { co_return co_await future; }
};

class SettingsFormTest : public ViewStoreTest {
protected:
    // Bound while the fixture is being constructed, so the base class must have made the store by
    // the end of its own constructor; SetUp() would be too late.
    StudyStore& study = *store;
    // Being a fixture member, it outlives the forms that the test bodies create as locals.
    FakeKeyStore keys;
};

// Numbers the requests by age: check 0 is overtaken by save 0, check 1 is current and counts,
// check 2 is overtaken by save 1. Only check 1 may change what the form shows, although all three
// answer "stored".
TEST_F(SettingsFormTest, APresenceAnswerOlderThanASaveOrARemoveIsDropped)
{
    SettingsForm form(study, keys.keyStore());
    form.show();
    settle();
    ASSERT_EQ(keys.presence.size(), 1);

    // Save while the check is out: the refusal shows, the late "stored" does not.
    QTest::keyClicks(form.keyField(), QStringLiteral("sk-typed"));
    QTest::mouseClick(form.saveKeyButton(), Qt::LeftButton);
    ASSERT_EQ(keys.saves.size(), 1);
    EXPECT_EQ(keys.saves[0].argument, QStringLiteral("sk-typed"));
    // Nothing has been answered yet, so the field is emptied and the button disabled by the click
    // itself, not by the outcome of the save.
    EXPECT_TRUE(form.keyField()->text().isEmpty());
    EXPECT_FALSE(form.saveKeyButton()->isEnabled());
    keys.saves[0].answer(false);
    settle();
    EXPECT_FALSE(form.showsStoredKey());
    // isHidden() looks at the label's own flag, so the result does not depend on whether its
    // parents are on screen.
    EXPECT_FALSE(form.keyErrorLabel()->isHidden());
    // This check was asked before the save, so its "stored" describes a state the save has since
    // overtaken.
    keys.presence[0].answer(true);
    settle();
    EXPECT_FALSE(form.showsStoredKey());

    // Shown again: a fresh check finds the key.
    form.hide();
    form.show();
    settle();
    ASSERT_EQ(keys.presence.size(), 2);
    keys.presence[1].answer(true);
    settle();
    ASSERT_TRUE(form.showsStoredKey());

    // Remove while a newer check is out: its late "stored" is dropped too.
    form.hide();
    form.show();
    settle();
    QTest::mouseClick(form.removeKeyButton(), Qt::LeftButton);
    ASSERT_EQ(keys.saves.size(), 2);
    // Removal goes through the same save function with an empty key. Qt compares null and empty
    // strings as equal, so either would pass here.
    EXPECT_EQ(keys.saves[1].argument, QString());
    EXPECT_FALSE(form.removeKeyButton()->isEnabled());
    keys.saves[1].answer(false);  // a failed removal is not reported
    settle();
    keys.presence[2].answer(true);
    settle();
    EXPECT_FALSE(form.showsStoredKey());
    EXPECT_FALSE(form.keyErrorLabel()->isHidden());  // left from the failed save
}

// Return inside a dialog that hosts the form presses no button: above all not
// "Remove Key", and the key field has no action of its own.
TEST_F(SettingsFormTest, ReturnPressesNothing)
{
    // The dialog owns the form through the parent argument and is a local, so the form is gone
    // before the fixture's key store.
    QDialog dialog;
    auto* form = new SettingsForm(study, keys.keyStore(), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(form);
    dialog.show();
    settle();
    keys.presence[0].answer(true);
    settle();
    ASSERT_TRUE(form->showsStoredKey());
    // A push button inside a QDialog is auto-default unless told otherwise: focus would make it
    // the default button, and the dialog would click it on Return. Focusing Remove first sets up
    // the worst case.
    form->removeKeyButton()->setFocus();
    QTest::keyClick(&dialog, Qt::Key_Return);
    settle();
    // One list covers both dangers, since saving and removing a key each arrive as a save.
    EXPECT_TRUE(keys.saves.isEmpty());
    // The flags are checked on every push button because most of them would leave no trace in the
    // key store if Return pressed them.
    for (const QPushButton* button : form->findChildren<QPushButton*>())
        EXPECT_FALSE(button->autoDefault() || button->isDefault()) << button->text().toStdString();

    // Showing the form again starts a second check; answering it with false brings back the key
    // field, which the next steps type into.
    form->hide();
    form->show();
    settle();
    keys.presence[1].answer(false);
    settle();
    QTest::keyClicks(form->keyField(), QStringLiteral("sk-return"));
    QTest::keyClick(form->keyField(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(keys.saves.isEmpty());
    EXPECT_EQ(form->keyField()->echoMode(), QLineEdit::Password);
}

TEST_F(SettingsFormTest, TheKeyFieldStaysReadableWhenTheAppearanceChangesWhileShown)
{
    // Each pass builds its form under the first appearance and switches only once it is on screen,
    // so colours fixed at construction would show up as poor contrast.
    for (const auto& [from, to] : appearanceSwitches()) {
        SCOPED_TRACE((AppAppearances::rawValue(from) + QStringLiteral(" to ") + AppAppearances::rawValue(to)).toStdString());
        study.setAppearance(from);
        SettingsForm form(study, keys.keyStore());
        form.resize(560, 900);
        form.show();
        settle();
        // The key store is shared by all passes and gains a check in each, so the current form's
        // request is the last one, not the first.
        keys.presence.last().answer(false);
        settle();
        ASSERT_TRUE(form.keyField()->isVisible());
        study.setAppearance(to);
        settle();
        const FieldContrast contrast = fieldContrast(form.keyField(), QStringLiteral("sk-typed"));
        EXPECT_GE(contrast.text, 4.5);
        EXPECT_GE(contrast.prompt, 3.0);
    }
}

TEST_F(SettingsFormTest, SaveIsOfferedForAnythingButSpacesAndTabs)
{
    struct Case {
        const char* typed;
        bool offered;
    };
    // Line breaks count as content: QString::trimmed() would reduce " \r\n" to nothing and fail
    // the fifth case. In " k " the outer spaces do not matter, as one other character is enough.
    const Case cases[] = {{"", false}, {"   ", false}, {" \t ", false}, {"\n", true}, {" \r\n", true}, {" k ", true}};
    for (const Case& c : cases)
        EXPECT_EQ(SettingsForm::canSave(QString::fromUtf8(c.typed)), c.offered) << '"' << c.typed << '"';
}

TEST_F(SettingsFormTest, SectionsFollowTheMeaningIndexAndAboutFollowsTheAddress)
{
    // The trailing empty string stands for a last section that has no header.
    const QStringList withIndex{QStringLiteral("Appearance"), QStringLiteral("Language"), QStringLiteral("Text"),
                                QStringLiteral("Reading"), QStringLiteral("Meaning Search"), QStringLiteral("Study Chat"),
                                QStringLiteral("OpenAI API Key"), QStringLiteral("About"), QString()};
    QStringList withoutIndex = withIndex;
    withoutIndex.removeOne(QStringLiteral("Meaning Search"));

    // The environment belongs to the whole process, so the old value is kept and put back for
    // whatever runs afterwards.
    const QByteArray shipped = qgetenv("TALVERA_SORVIK_RESOURCES");
    QTemporaryDir resources;
    qputenv("TALVERA_SORVIK_RESOURCES", resources.path().toUtf8());
    {
        SettingsForm form(study, keys.keyStore());
        EXPECT_EQ(headers(form), withoutIndex);
    }
    // The file is created and closed with no content: its presence in the resources directory is
    // enough for the section to appear, and the next form is built only after that.
    QFile index(resources.filePath(QStringLiteral("matn-embeddings.bin")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    {
        SettingsForm form(study, keys.keyStore());
        EXPECT_EQ(headers(form), withIndex);
    }
    qputenv("TALVERA_SORVIK_RESOURCES", shipped);

    for (const bool withAddress : {false, true}) {
        QWidget host;
        // Declared after its parent, so it is destroyed first and detaches itself; in the reverse
        // order the host would try to delete an object on the stack.
        FormSection section(QStringLiteral("About"), &host);
        const std::optional<QUrl> address =
            withAddress ? std::optional<QUrl>(QUrl(QStringLiteral("https://talverasorvik.org/privacy"))) : std::nullopt;
        SettingsForm::addAboutRows(section, address, &host);
        // The web link accounts for the one extra row: three without an address, four with it.
        EXPECT_EQ(section.rowCount(), withAddress ? 4 : 3);
        const LinkButton* web = findByText<LinkButton>(&section, QStringLiteral("Privacy Policy on the Web"));
        EXPECT_EQ(web != nullptr, withAddress);
        if (web) {
            EXPECT_EQ(web->url(), *address);
        }
    }
}

// The chat's settings sheet opens on these two sections, found by their names.
TEST_F(SettingsFormTest, TheStudyChatAndKeySectionsCarryTheNamesTheChatLooksFor)
{
    SettingsForm form(study, keys.keyStore());
    // findChild() matches the object name, not the visible header, so the chat's lookup keeps
    // working when headers are translated.
    const auto* chat = form.findChild<FormSection*>(SettingsSections::studyChat);
    const auto* key = form.findChild<FormSection*>(SettingsSections::key);
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(chat->header(), QStringLiteral("Study Chat"));
    EXPECT_EQ(key->header(), QStringLiteral("OpenAI API Key"));
    EXPECT_TRUE(key->isAncestorOf(form.keyField()));
}

TEST_F(SettingsFormTest, ThePickersSetTheStoreAndFollowIt)
{
    SettingsForm form(study, keys.keyStore());
    struct Appearance {
        const char* segment;
        AppAppearance expected;
    };
    for (const Appearance& c : {Appearance{"Dark", AppAppearance::dark}, Appearance{"Light", AppAppearance::light},
                                Appearance{"System", AppAppearance::system}}) {
        QToolButton* segment = findByText<QToolButton>(&form, QLatin1String(c.segment));
        ASSERT_NE(segment, nullptr) << c.segment;
        QTest::mouseClick(segment, Qt::LeftButton);
        EXPECT_EQ(study.appearance(), c.expected) << c.segment;
        EXPECT_TRUE(segment->isChecked());
    }
    // Now the other direction. The loop ended on System, so Dark is a real change, and the segment
    // must follow at once, without settle().
    study.setAppearance(AppAppearance::dark);
    EXPECT_TRUE(findByText<QToolButton>(&form, QStringLiteral("Dark"))->isChecked());

    QComboBox* language = form.findChild<QComboBox*>();
    ASSERT_NE(language, nullptr);
    // With no language stored, the combo still has to show one, here English.
    ASSERT_EQ(study.language(), std::nullopt);
    EXPECT_EQ(language->currentText(), QStringLiteral("English"));
    struct Language {
        const char* entry;
        AppLanguage expected;
    };
    for (const Language& c : {Language{"العربية", AppLanguage::arabic}, Language{"English", AppLanguage::english}}) {
        const int index = language->findText(QString::fromUtf8(c.entry));
        ASSERT_GE(index, 0) << c.entry;
        language->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so the test emits it to stand in for one.
        Q_EMIT language->activated(index);
        EXPECT_EQ(study.language(), c.expected) << c.entry;
    }
    // Read after English was chosen: each language keeps its own name and place whatever the
    // interface language is.
    EXPECT_EQ(language->itemText(0), QStringLiteral("العربية"));
    EXPECT_EQ(language->itemText(1), QStringLiteral("English"));
}

// The choice comes from a control inside the form that is then rebuilt: the
// host makes the new form after the combo's signal has returned.
TEST_F(SettingsFormTest, ChoosingALanguageRebuildsTheFormInItsHost)
{
    RelabelHost host(study, [this] { return new SettingsForm(study, keys.keyStore()); });
    host.show();
    // QPointer turns null when the form is destroyed, which lets the last line prove that the old
    // form was deleted and not just replaced.
    QPointer<QWidget> before = host.child();
    QComboBox* language = before->findChild<QComboBox*>();
    const int arabic = language->findText(QStringLiteral("العربية"));
    language->setCurrentIndex(arabic);
    Q_EMIT language->activated(arabic);
    EXPECT_EQ(host.child(), before.data());
    settle();
    ASSERT_NE(host.child(), before.data());
    const auto* rebuilt = qobject_cast<SettingsForm*>(host.child());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(headers(*rebuilt).first(), L("Appearance"));
    // Shows that the translation really differs from the English text; otherwise the check above
    // would pass on an untranslated form.
    EXPECT_NE(L("Appearance"), QStringLiteral("Appearance"));
    EXPECT_EQ(rebuilt->findChild<QComboBox*>()->currentText(), QStringLiteral("العربية"));
    EXPECT_TRUE(before.isNull());
}

TEST_F(SettingsFormTest, RestoreDefaultsResetsTheReadingSettingsOnly)
{
    ReaderPreferences& preferences = *study.preferences();
    // Set before the form is built, so the form has to start from stored values: the checks before
    // the click look for the changed font and the cleared switch.
    ReaderConfiguration changed;
    changed.fontName = QStringLiteral("DejaVu Serif");
    changed.matnSize = 44;
    changed.commentarySize = 30;
    changed.lineSpacing = 2;
    changed.showReferences = false;
    changed.wordActions = false;
    changed.showUnreviewedLinks = false;
    preferences.setConfiguration(changed);
    study.setAppearance(AppAppearance::dark);
    // Stores an explicit English, distinct from the unset state, so a reset that cleared the
    // language would be noticed.
    study.setLanguage(AppLanguage::english);
    Consents::set(Consent::studyChat, true, study.defaults());

    SettingsForm form(study, keys.keyStore());
    auto* preview = form.findChild<FontPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(findByText<QPushButton>(&form, QStringLiteral("DejaVu Serif")), nullptr);
    EXPECT_FALSE(findByText<QCheckBox>(&form, QStringLiteral("Show Source References"))->isChecked());

    QTest::mouseClick(findByText<QPushButton>(&form, QStringLiteral("Restore Defaults")), Qt::LeftButton);

    EXPECT_EQ(preferences.configuration(), ReaderConfiguration{});
    // Comparison with ReaderConfiguration{} would still pass if the defaults themselves changed,
    // so the font and size are pinned separately.
    EXPECT_EQ(preferences.configuration().fontName, QStringLiteral("Amiri"));
    EXPECT_EQ(preferences.configuration().matnSize, 30);
    EXPECT_NE(findByText<QPushButton>(&form, QStringLiteral("Amiri")), nullptr);
    EXPECT_EQ(preview->document().defaultFont().family(), QStringLiteral("Amiri"));
    EXPECT_EQ(preview->document().defaultFont().pixelSize(), 30);
    EXPECT_TRUE(findByText<QCheckBox>(&form, QStringLiteral("Show Source References"))->isChecked());
    EXPECT_TRUE(findByText<QCheckBox>(&form, QStringLiteral("Show Unreviewed Links"))->isChecked());
    EXPECT_EQ(study.appearance(), AppAppearance::dark);
    EXPECT_EQ(study.language(), AppLanguage::english);
    EXPECT_TRUE(Consents::given(Consent::studyChat, study.defaults()));
    // This consent was never given, so restoring must not grant it either.
    EXPECT_FALSE(Consents::given(Consent::meaningSearch, study.defaults()));
}

TEST_F(SettingsFormTest, TheReadingSwitchesWriteTheConfiguration)
{
    SettingsForm form(study, keys.keyStore());
    // The switches start on, so a click turns one off. The checks after each click make sure that
    // it wrote its own field and left another alone.
    QTest::mouseClick(findByText<QCheckBox>(&form, QStringLiteral("Show Unreviewed Links")), Qt::LeftButton);
    EXPECT_FALSE(study.preferences()->configuration().showUnreviewedLinks);
    EXPECT_TRUE(study.preferences()->configuration().showReferences);
    QTest::mouseClick(findByText<QCheckBox>(&form, QStringLiteral("Show Source References")), Qt::LeftButton);
    EXPECT_FALSE(study.preferences()->configuration().showReferences);
    EXPECT_TRUE(study.preferences()->configuration().wordActions);
}

TEST_F(SettingsFormTest, Screenshots)
{
    // Hands over a factory, so each call yields a new form. Presence checks left open by these
    // forms are answered when the fixture's key store is destroyed.
    const QList<Screenshot> shots = takeScreenshots(QStringLiteral("SettingsForm"), [this] {
        return std::make_unique<SettingsForm>(study, keys.keyStore());
    }, QSize(560, 1500));
    ASSERT_EQ(shots.size(), 4);
    EXPECT_GT(pixelAt(shots[0].image, {4, 4}).lightness(), pixelAt(shots[1].image, {4, 4}).lightness());
}

} // namespace
