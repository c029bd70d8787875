#include "state/AnnotationStore.h"
#include "state/StudyStore.h"
#include "state/UnreadableFileMessage.h"

#include "support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A settings or notes file that cannot be read at start: what the user is
// told in the window's "Library" alert, what is set aside, and what is kept.

namespace {

enum class Which { settings, notes };
enum class Trouble { modeNone, folderInItsPlace, zeroLength };

struct Case {
    const char* name;
    Which which;
    Trouble trouble;
    bool readOnlyFolder;
    // In the alert after the path of the file, or empty when nothing is told.
    QString told;
    bool setAside;
    // The notes store opens (a new one where the old was set aside).
    bool notesOpen = true;
    // What else the alert says: nothing can be saved in that folder either.
    QString alsoTold = {};
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

bool needsUser(const Case& c) { return c.readOnlyFolder || c.trouble == Trouble::modeNone; }

const QByteArray goodSettings = R"({"appLanguage":{"t":"text","v":"ar"},"savedPassageIDs":{"t":"list","v":[{"t":"int","v":3}]}})";

class UnreadableFilesTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override
    {
        FileModes::set(m_folder, 0700);
        AppLanguages::setCurrent(AppLanguage::english);
    }

    QTemporaryDir m_dir;
    // The folder of the file in trouble; the other file has a folder of its own.
    QString m_folder = m_dir.filePath(QStringLiteral("troubled"));
};

// What stands beside the file at path once it was set aside.
QStringList keptBeside(const QString& path)
{
    const QFileInfo file(path);
    return QDir(file.absolutePath())
        .entryList({file.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::Dirs | QDir::System);
}

TEST_P(UnreadableFilesTest, TellsWhatCouldNotBeReadSetsItAsideWhereItCanAndKeepsIt)
{
    const Case& c = GetParam();
    if (needsUser(c) && !FileModes::permissionsApply())
        GTEST_SKIP() << "root reads and writes it all the same (tests/system/as-user.sh runs it)";
    ASSERT_TRUE(QDir().mkpath(m_folder));
    const QString other = m_dir.filePath(QStringLiteral("other"));
    const QString settingsPath = (c.which == Which::settings ? m_folder : other) + QStringLiteral("/settings.json");
    const QString notesPath = (c.which == Which::notes ? m_folder : other) + QStringLiteral("/Notes.store");
    const QString path = c.which == Which::settings ? settingsPath : notesPath;
    if (c.which == Which::notes && c.trouble == Trouble::modeNone) {
        AnnotationStore earlier(notesPath);
        ASSERT_TRUE(earlier.addNote({QStringLiteral("passage"), 1}, 1, {0, 3}, QStringLiteral("abc"),
                                    QStringLiteral("an earlier note"), {}));
    }
    switch (c.trouble) {
    case Trouble::modeNone:
        if (c.which == Which::settings) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(goodSettings);
        }
        ASSERT_TRUE(FileModes::set(path, 0));
        break;
    case Trouble::folderInItsPlace:
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        break;
    case Trouble::zeroLength: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        break;
    }
    }
    const QFileInfo before(path);
    const qint64 sizeBefore = before.isDir() ? 0 : before.size();
    if (c.readOnlyFolder) {
        ASSERT_TRUE(FileModes::set(m_folder, 0500));
    }

    Defaults defaults(settingsPath);
    StudyStore::Services services = StudyStore::Services::standard();
    services.notesPath = notesPath;
    StudyStore store(defaults, services);

    // Told once, with the file's path kept left to right inside the sentence.
    const QString alert = store.error().value_or(QString());
    if (c.told.isEmpty()) {
        EXPECT_EQ(alert, QString());
    } else {
        EXPECT_TRUE(alert.contains(QStringLiteral("\u2066%1\u2069 %2").arg(path, c.told))) << alert.toStdString();
        EXPECT_EQ(alert.contains(QStringLiteral("The unreadable file was kept as \u2066%1.unreadable-").arg(path)),
                  c.setAside)
            << alert.toStdString();
    }
    if (!c.alsoTold.isEmpty()) {
        EXPECT_TRUE(alert.contains(c.alsoTold)) << alert.toStdString();
    }
    // The settings are read once a run; a notes store opened again tries again.
    if (c.which == Which::settings) {
        EXPECT_FALSE(StudyStore(defaults, services).error().value_or(QString()).contains(c.told)) << "told once";
    }

    // Set aside whole where the folder allows it, else left as it was.
    const QStringList kept = keptBeside(path);
    ASSERT_EQ(kept.size(), c.setAside ? 1 : 0) << kept.join(u' ').toStdString();
    if (!c.told.isEmpty()) {
        const QFileInfo original(c.setAside ? QFileInfo(path).absolutePath() + u'/' + kept.first() : path);
        EXPECT_EQ(original.isDir(), c.trouble == Trouble::folderInItsPlace);
        EXPECT_EQ(original.isDir() ? 0 : original.size(), sizeBefore);
        if (c.trouble == Trouble::modeNone) {
            EXPECT_EQ(FileModes::of(original.absoluteFilePath()), 0);
        }
    }

    // No first-run welcome over settings that exist: the language is one.
    if (c.which == Which::settings) {
        EXPECT_TRUE(store.language().has_value());
        EXPECT_TRUE(store.savedIDs().isEmpty());
        if (c.setAside) {
            EXPECT_EQ(Defaults(settingsPath).value(QStringLiteral("appLanguage")),
                      AppLanguages::rawValue(*store.language()));
        }
    }
    EXPECT_EQ(store.annotations()->isOpen(), c.notesOpen);
    if (c.which == Which::notes && c.notesOpen && !c.readOnlyFolder) {
        EXPECT_TRUE(store.annotations()->all().isEmpty());
        EXPECT_TRUE(store.annotations()->addNote({QStringLiteral("passage"), 2}, 2, {0, 3}, QStringLiteral("abc"),
                                                 QStringLiteral("a new note"), {}));
        EXPECT_EQ(AnnotationStore(notesPath).all().size(), 1);
    }
}

const QString notPermitted = QStringLiteral("could not be read (reading it is not permitted)");
const QString folderInPlace = QStringLiteral("could not be read (a folder stands in its place)");
const QString empty = QStringLiteral("could not be read (the file is empty)");
const QString notesNotOpened = QStringLiteral("could not be opened (");
const QString settingsNotSaved = QStringLiteral("The settings cannot be saved: ");

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFilesTest,
    ::testing::Values(
        Case{"settingsModeNone", Which::settings, Trouble::modeNone, false, notPermitted + QStringLiteral(", so"), true},
        Case{"settingsModeNoneReadOnlyFolder", Which::settings, Trouble::modeNone, true,
             notPermitted + QStringLiteral(" nor set aside"), false, true, settingsNotSaved},
        Case{"settingsFolderInItsPlace", Which::settings, Trouble::folderInItsPlace, false, folderInPlace, true},
        Case{"settingsFolderInItsPlaceReadOnlyFolder", Which::settings, Trouble::folderInItsPlace, true,
             folderInPlace + QStringLiteral(" nor set aside"), false, true, settingsNotSaved},
        Case{"settingsZeroLength", Which::settings, Trouble::zeroLength, false, empty, true},
        Case{"settingsZeroLengthReadOnlyFolder", Which::settings, Trouble::zeroLength, true,
             empty + QStringLiteral(" nor set aside"), false, true, settingsNotSaved},
        Case{"notesModeNone", Which::notes, Trouble::modeNone, false,
             notPermitted + QStringLiteral(", so a new notes store was started"), true},
        Case{"notesModeNoneReadOnlyFolder", Which::notes, Trouble::modeNone, true,
             QStringLiteral("could not be opened (reading it is not permitted)"), false, false},
        Case{"notesFolderInItsPlace", Which::notes, Trouble::folderInItsPlace, false, folderInPlace, true},
        Case{"notesFolderInItsPlaceReadOnlyFolder", Which::notes, Trouble::folderInItsPlace, true,
             QStringLiteral("could not be opened (a folder stands in its place)"), false, false},
        // What a new store is before its first write: nothing was lost.
        Case{"notesZeroLength", Which::notes, Trouble::zeroLength, false, QString(), false},
        // Holds no notes, and none can be written in that folder.
        Case{"notesZeroLengthReadOnlyFolder", Which::notes, Trouble::zeroLength, true, notesNotOpened, false, false}));

// In Arabic the sentence runs right to left and each path left to right.
TEST(UnreadableFileMessage, KeepsEachPathLeftToRightInAnArabicSentence)
{
    AppLanguages::setCurrent(AppLanguage::arabic);
    const QString path = QStringLiteral("/home/user/.config/Sorvik/Talvera Sorvik.json");
    const QString message = UnreadableFileMessage::forSettings(
        {path, PrivateFiles::UnreadableFile::Cause::empty, {}, path + QStringLiteral(".unreadable-1")});
    AppLanguages::setCurrent(AppLanguage::english);
    EXPECT_TRUE(message.startsWith(QStringLiteral("تعذّرت قراءة الإعدادات في \u2066%1\u2069 (الملف فارغ)").arg(path)))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("\u2066%1.unreadable-1\u2069.").arg(path))) << message.toStdString();
}

} // namespace

// Settings that were read but for a few values name those values, each left
// to right, joined as the language joins a list, and say that the rest was read.
TEST(UnreadableFileMessage, NamesTheSettingsThatCouldNotBeRead)
{
    const QString path = QStringLiteral("/home/user/.config/Sorvik/Talvera Sorvik.json");
    PrivateFiles::UnreadableFile file{path, PrivateFiles::UnreadableFile::Cause::damaged, {}, path + QStringLiteral(".unreadable-1")};
    file.unreadableKeys = {QStringLiteral("appLanguage"), QStringLiteral("recentSearches")};
    const QString english = UnreadableFileMessage::forSettings(file);
    EXPECT_TRUE(english.startsWith(QStringLiteral("The settings \u2066appLanguage\u2069, \u2066recentSearches\u2069 in \u2066%1\u2069").arg(path)))
        << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("every other setting was read"))) << english.toStdString();
    EXPECT_TRUE(english.endsWith(QStringLiteral("\u2066%1.unreadable-1\u2069.").arg(path))) << english.toStdString();

    AppLanguages::setCurrent(AppLanguage::arabic);
    const QString arabic = UnreadableFileMessage::forSettings(file);
    AppLanguages::setCurrent(AppLanguage::english);
    EXPECT_TRUE(arabic.startsWith(QStringLiteral("تعذّرت قراءة الإعدادات \u2066appLanguage\u2069، \u2066recentSearches\u2069 في")))
        << arabic.toStdString();
}
