// The settings form against the real secret store and settings file of
// scripts/test's private session.
#include "library/APIKeyStore.h"
#include "library/MeaningSearch.h"
#include "library/Resources.h"
#include "library/MeaningSearchError.h"
#include "screens/SettingsForm.h"
#include "settings/Consent.h"
#include "settings/Defaults.h"
#include "state/ReaderPreferences.h"
#include "support/AIServiceStandIn.h"
#include "support/AwaitTask.h"
#include "support/MeaningIndexFile.h"
#include "support/PrivateSession.h"

#include "views/ViewStore.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>

#include <sys/stat.h>

namespace {

// The item as another program would look it up: by the service and account names.
std::optional<QString> storedItem()
{
    QKeychain::ReadPasswordJob job(QStringLiteral("com.talverasorvik.openai"));
    // The job lives on the stack, so it must not delete itself once it has finished.
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("api-key"));
    // The job is passed as a parameter because a coroutine keeps its parameters in its own frame,
    // whereas captures stay in the lambda.
    auto run = [](QKeychain::ReadPasswordJob* job) -> QCoro::Task<std::optional<QString>> {
        // Queued, so the job starts only when the event loop runs, after the next line has begun
        // to wait for finished.
        QMetaObject::invokeMethod(job, [job] { job->start(); }, Qt::QueuedConnection);
        co_await qCoro(job, &QKeychain::Job::finished);
        // Every error gives no value, so a locked keyring reads the same as an absent key. Callers
        // unlock it before they look.
        if (job->error() != QKeychain::NoError)
            co_return std::nullopt;
        co_return job->textData();
    };
    return awaitTask(run(&job));
}

// Held in a function because a Qt message handler is a plain function pointer and cannot capture a
// list.
QStringList& capturedLog()
{
    static QStringList log;
    return log;
}

// Passes nothing on to the previous handler, so messages during a test end up in the log alone.
void capture(QtMsgType, const QMessageLogContext&, const QString& message) { capturedLog().append(message); }

// Files under the session's own folders that hold the text, in UTF-8 or UTF-16.
QStringList filesHolding(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Two bytes for each UTF-16 unit, in the machine's own byte order: a key of 20 Latin letters
    // is searched for as 20 bytes in UTF-8 and as 40 here.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QStringList found;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString root = qEnvironmentVariable(variable);
        if (root.isEmpty())
            continue;
        // Hidden files are included, since settings often lie in them. Symbolic links are left
        // out, which keeps the search from following them out of the session's folders.
        QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo info(files.next());
            // Files above 64 MiB are passed over, so a text inside one of them would not be
            // reported.
            if (!info.isFile() || info.size() > 64 * 1024 * 1024)
                continue;
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            if (bytes.contains(utf8) || bytes.contains(utf16))
                found.append(info.filePath());
        }
    }
    // A file can be listed twice when one of the folders lies inside another. The caller only
    // compares the list with an empty one.
    return found;
}

QPushButton* findByOk(const QMessageBox* alert)
{
    for (QPushButton* button : alert->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("OK"))
            return button;
    }
    return nullptr;
}

// Starts each test with no stored key and with Qt's messages captured, and removes the key again
// at the end. The helpers work the form through its own field and buttons and wait for the key
// store to answer.
class SettingsFormSessionTest : public ViewStoreTest {
protected:
    void SetUp() override
    {
        SORVIK_USE_PRIVATE_SESSION();
        // Set only once the session has been entered, so TearDown leaves the message handler and
        // the key store alone otherwise.
        m_entered = true;
        // Saving an empty text removes the stored key, so one left by an earlier test cannot be
        // found here.
        ASSERT_TRUE(awaitTask(APIKeyStore::save(QString())));
        capturedLog().clear();
        m_previousHandler = qInstallMessageHandler(capture);
    }

    void TearDown() override
    {
        if (m_entered) {
            // If SetUp stopped before the handler was installed, the saved pointer is null, which
            // makes Qt use its default handler.
            qInstallMessageHandler(m_previousHandler);
            awaitTask(APIKeyStore::save(QString()));
        }
        ViewStoreTest::TearDown();
    }

    static void waitForKeyStore(const SettingsForm& form)
    {
        // The key store answers later through the event loop, which qWaitFor keeps running for up
        // to 10 seconds. A timeout marks the test as failed but does not end it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.waitingForKeyStore(); }, 10000));
    }

    static void save(SettingsForm& form, const QString& typed, bool byTyping = true)
    {
        // Typing takes the path of a real user. Setting the text directly is for a line break,
        // which a line edit does not take as a typed character.
        if (byTyping) {
            form.keyField()->clear();
            QTest::keyClicks(form.keyField(), typed);
        } else {
            form.keyField()->setText(typed);
        }
        ASSERT_TRUE(form.saveKeyButton()->isEnabled()) << typed.toStdString();
        QTest::mouseClick(form.saveKeyButton(), Qt::LeftButton);
        // Checked before the wait: the field has to be empty as soon as the button is clicked,
        // whatever the key store answers later.
        EXPECT_TRUE(form.keyField()->text().isEmpty());
        waitForKeyStore(form);
    }

    // The log is not cleared between calls, so each call looks through every message since SetUp.
    static void expectNoTrace(const QString& key)
    {
        EXPECT_EQ(filesHolding(key), QStringList{}) << key.toStdString();
        for (const QString& line : capturedLog())
            EXPECT_FALSE(line.contains(key)) << line.toStdString();
    }

    bool m_entered = false;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(SettingsFormSessionTest, TheKeyIsSavedTrimmedRefusedKeptAndRemoved)
{
    // The keys differ in their last word and none contains another, so a trace found on disk or in
    // the log belongs to one step of the test.
    const QString first = QStringLiteral("sk-form-5e1d0c-first");
    const QString refused = QStringLiteral("sk-form-5e1d0c-refused");
    const QString kept = QStringLiteral("sk-form-5e1d0c-kept");
    const QString second = QStringLiteral("sk-form-5e1d0c-second");

    SettingsForm form(*store);
    form.show();
    waitForKeyStore(form);
    EXPECT_FALSE(form.showsStoredKey());

    // Spaces alone are no key.
    QTest::keyClicks(form.keyField(), QStringLiteral("   "));
    EXPECT_FALSE(form.saveKeyButton()->isEnabled());

    // Surrounding spaces are not stored.
    save(form, QStringLiteral("  ") + first + QStringLiteral("  "));
    EXPECT_TRUE(form.showsStoredKey());
    EXPECT_EQ(storedItem(), first);
    expectNoTrace(first);

    // A form opened later finds the key.
    {
        SettingsForm other(*store);
        other.show();
        waitForKeyStore(other);
        EXPECT_TRUE(other.showsStoredKey());
    }

    QTest::mouseClick(form.removeKeyButton(), Qt::LeftButton);
    waitForKeyStore(form);
    EXPECT_FALSE(form.showsStoredKey());
    EXPECT_EQ(storedItem(), std::nullopt);

    // A refused write: the red line, and the key that was stored stays.
    ASSERT_TRUE(PrivateSession::setDefaultKeyring(QStringLiteral("session")));
    // Saved past the form and into the other keyring. The result is only kept here and asserted
    // after the default is back at "login", so a failed save does not leave the default changed.
    const bool storedKept = awaitTask(APIKeyStore::save(kept));
    ASSERT_TRUE(PrivateSession::setDefaultKeyring(QStringLiteral("login")));
    ASSERT_TRUE(storedKept);
    // With its default keyring locked, the store has to refuse the form's write. It is unlocked
    // again before the item is read, since a locked one would give no value.
    ASSERT_TRUE(PrivateSession::lockKeyring(QStringLiteral("login")));
    save(form, refused);
    ASSERT_TRUE(PrivateSession::unlockKeyring(QStringLiteral("login")));
    // The form saw its own key removed and was not told of the one saved past it, so it still
    // shows none.
    EXPECT_FALSE(form.showsStoredKey());
    EXPECT_FALSE(form.keyErrorLabel()->isHidden());
    EXPECT_EQ(form.keyErrorLabel()->text(), QStringLiteral("The key could not be saved to the system's secret store."));
    EXPECT_EQ(storedItem(), kept);
    expectNoTrace(refused);

    // The next good save ends the red line. The kept key lives in the other
    // keyring, where a new save would not replace it; it goes first.
    ASSERT_TRUE(awaitTask(APIKeyStore::save(QString())));
    save(form, second);
    EXPECT_TRUE(form.showsStoredKey());
    EXPECT_TRUE(form.keyErrorLabel()->isHidden());
    EXPECT_EQ(storedItem(), second);
    expectNoTrace(second);

    // Line breaks alone remove a key the form did not know of, without an error.
    QTest::mouseClick(form.removeKeyButton(), Qt::LeftButton);
    waitForKeyStore(form);
    // Saved past the form again, so the form holds no key while the store does.
    ASSERT_TRUE(awaitTask(APIKeyStore::save(first)));
    // The line break is trimmed away and leaves an empty key, yet the save button must be enabled
    // for it, unlike for the spaces at the start.
    save(form, QStringLiteral("\n"), false);
    EXPECT_FALSE(form.showsStoredKey());
    EXPECT_TRUE(form.keyErrorLabel()->isHidden());
    EXPECT_EQ(storedItem(), std::nullopt);
    expectNoTrace(first);
    expectNoTrace(kept);
}

// Withdrawn in one form: the other follows, and the next meaning search asks
// for consent without reaching the service.
TEST_F(SettingsFormSessionTest, WithdrawnConsentStopsTheNextSearchAndBothFormsFollow)
{
    QTemporaryDir resources;
    // Kept so that the variable can be put back at the end. Until then resources are looked for in
    // the temporary folder.
    const QByteArray shipped = qgetenv("TALVERA_SORVIK_RESOURCES");
    qputenv("TALVERA_SORVIK_RESOURCES", resources.path().toUtf8());
    QFile index(resources.filePath(QStringLiteral("matn-embeddings.bin")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(MeaningIndexFile::encode("text-embedding-3-small", 2, {101}, {1, 0}));
    // Closed so that the index is written out before the search can read it.
    index.close();
    // With an index and a key in place, the search cannot fail for want of either, and the missing
    // consent is what has to stop it.
    ASSERT_TRUE(awaitTask(APIKeyStore::save(QStringLiteral("sk-form-consent"))));
    // The settings that meaning search reads.
    Defaults& standard = Defaults::standard();
    Consents::set(Consent::meaningSearch, true, standard);
    Consents::set(Consent::studyChat, true, standard);

    {
        StudyStore::Services services = StudyStore::Services::standard();
        services.notesPath = dir.filePath(QStringLiteral("Shared.store"));
        // Both forms share this one store, which uses the standard settings instead of the
        // fixture's, so a consent changed in a form is the one the search reads.
        StudyStore shared(standard, services);
        SettingsForm first(shared);
        SettingsForm second(shared);
        auto consent = [](const SettingsForm& form, const char* title) {
            for (QCheckBox* box : form.findChildren<QCheckBox*>()) {
                if (box->text() == QLatin1String(title))
                    return box;
            }
            // The cast gives both returns the same type, which the lambda needs to deduce its own.
            return static_cast<QCheckBox*>(nullptr);
        };
        for (const char* title :
             {"Allow Sending Meaning Searches to OpenAI", "Allow Sending Chat Questions and Text Excerpts to OpenAI"}) {
            QCheckBox* mine = consent(first, title);
            QCheckBox* theirs = consent(second, title);
            ASSERT_TRUE(mine && theirs) << title;
            EXPECT_TRUE(theirs->isChecked()) << title;
            QTest::mouseClick(mine, Qt::LeftButton);
            // No wait stands between the click and this check, so the second form has to follow at
            // once.
            EXPECT_FALSE(theirs->isChecked()) << title;
        }
        // Withdrawing stores an explicit false and does not remove the entry.
        EXPECT_EQ(standard.value(Consents::key(Consent::studyChat)), QVariant(false));

        // Stands ready before the search starts, so that a request sent in spite of the missing
        // consent would be recorded.
        AIServiceStandIn service;
        MeaningSearch meaning;
        try {
            awaitTask(meaning.search(QStringLiteral("طهارة"), 40));
            // Reached only when the search returns without throwing.
            ADD_FAILURE() << "the search ran without consent";
        } catch (const MeaningSearchError& error) {
            EXPECT_EQ(error.kind(), MeaningSearchError::Kind::consentRequired);
        }
        EXPECT_TRUE(service.requests().isEmpty());
    }
    qputenv("TALVERA_SORVIK_RESOURCES", shipped);
    // The standard settings outlive this test, so both consents are taken out again for the tests
    // that follow.
    standard.remove(Consents::key(Consent::meaningSearch));
    standard.remove(Consents::key(Consent::studyChat));
}

// Whatever is picked, only a regular font file named .ttf or .otf of a sane
// size is read; the rest ends in the "Font" alert with nothing copied.
TEST_F(SettingsFormSessionTest, FontImportRefusesWhatIsNoFontAndTakesAFont)
{
    ReaderPreferences& preferences = *store->preferences();
    const QDir fonts(preferences.fontDirectory());
    // The checks below count the files in this folder, so it has to start out empty.
    QDir(fonts).removeRecursively();
    const QString amiri = *Resources::file(QStringLiteral("Amiri-Regular.ttf"));
    QTemporaryDir picked;

    // The name ends as a font's should, so only the content can give it away.
    auto textFile = [&] {
        const QString path = picked.filePath(QStringLiteral("letter.ttf"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("Dear reader, this is not a font.");
        return path;
    };
    // The reverse case: a real font that must be refused for its name.
    auto fontNamedTxt = [&] {
        const QString path = picked.filePath(QStringLiteral("Amiri.txt"));
        QFile::copy(amiri, path);
        return path;
    };
    // Opening a pipe without a writer would block, so the import has to see that this is no
    // regular file before it reads.
    auto fifo = [&] {
        const QString path = picked.filePath(QStringLiteral("pipe.ttf"));
        mkfifo(QFile::encodeName(path).constData(), 0600);
        return path;
    };
    // One byte above the limit, in a file that begins as a real font and is named like one, so its
    // size is what must refuse it.
    auto oversized = [&] {
        const QString path = picked.filePath(QStringLiteral("huge.otf"));
        QFile::copy(amiri, path);
        QFile file(path);
        file.resize(ReaderPreferences::maximumFontFileSize + 1);
        return path;
    };

    SettingsForm form(*store);
    QString nextPick;
    // Takes the place of the file dialog and answers at once. It refers to nextPick, so each round
    // sets the path before it clicks.
    form.setFontFilePicker([&](QWidget*, std::function<void(const QString&)> chosen) { chosen(nextPick); });
    QPushButton* import = nullptr;
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Import Font File…"))
            import = button;
    }
    ASSERT_NE(import, nullptr);
    form.show();

    for (const auto& [name, make] : {std::pair<const char*, std::function<QString()>>{"text file", textFile},
                                     {"font named .txt", fontNamedTxt},
                                     {"fifo", fifo},
                                     {"oversized", oversized}}) {
        // Each file is made just before it is picked.
        nextPick = make();
        QTest::mouseClick(import, Qt::LeftButton);
        // The click returns while the alert is still open, so its text can be read and its button
        // pressed from here.
        QMessageBox* alert = form.fontAlert();
        ASSERT_NE(alert, nullptr) << name;
        EXPECT_TRUE(alert->isVisible()) << name;
        EXPECT_EQ(alert->windowTitle(), QStringLiteral("Font"));
        EXPECT_TRUE(alert->text().startsWith(
            QStringLiteral("This font could not be loaded. Choose a valid TTF or OTF file. ")))
            << name << alert->text().toStdString();
        EXPECT_TRUE(fonts.entryList(QDir::Files | QDir::Hidden).isEmpty()) << name;
        QPushButton* ok = findByOk(alert);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Gives the event loop time to finish closing the alert. Afterwards the form may have
        // dropped it or only hidden it, and both are accepted.
        QTest::qWait(20);
        EXPECT_EQ(preferences.fontError(), std::nullopt) << name;
        EXPECT_TRUE(!form.fontAlert() || !form.fontAlert()->isVisible()) << name;
    }

    // A fresh store already uses Amiri, so another font is set first. Otherwise the name checked
    // below would not show that the import chose it.
    ReaderConfiguration other = preferences.configuration();
    other.fontName = QStringLiteral("Baghdad");
    preferences.setConfiguration(other);
    // The ending in capitals has to be accepted as well.
    nextPick = picked.filePath(QStringLiteral("Copy.TTF"));
    ASSERT_TRUE(QFile::copy(amiri, nextPick));
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(preferences.fontError(), std::nullopt);
    EXPECT_EQ(preferences.configuration().fontName, QStringLiteral("Amiri"));
    // Exactly one copy may arrive, with nothing left over from the four refused files.
    EXPECT_EQ(fonts.entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(!form.fontAlert() || !form.fontAlert()->isVisible());
    QDir(fonts).removeRecursively();
}

} // namespace
