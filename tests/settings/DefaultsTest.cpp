#include "settings/Defaults.h"
#include "settings/DefaultsFormat.h"

#include "support/FileBytes.h"
#include "support/FileModes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

namespace {

QStringList keptFiles(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::Files);
}

const QByteArray goodSettings = R"({"wasReading":{"t":"bool","v":true},"lastPassageID":{"t":"int","v":12}})";

// A file that cannot be read at all would be taken as empty and replaced by
// the next write, losing every bookmark and session in it.
TEST(Defaults, AnUnreadableFileIsKeptAsideAndNeverWrittenOver)
{
    const QList<std::pair<const char*, QByteArray>> damaged{
        {"cutOff", goodSettings.left(goodSettings.size() / 2)},
        {"notJson", QByteArray("\x00\x01 binary \xff", 12)},
        {"notAnObject", QByteArray("[1,2,3]")},
        // Never written so: even no settings at all are written as an object.
        {"empty", QByteArray()},
        {"blank", QByteArray(" \n")},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        FileBytes::write(path, bytes);

        Defaults defaults(path);
        EXPECT_FALSE(defaults.contains(QStringLiteral("lastPassageID")));
        const std::optional<PrivateFiles::UnreadableFile> unreadable = defaults.takeUnreadable();
        ASSERT_TRUE(unreadable.has_value());
        EXPECT_EQ(unreadable->path, path);
        ASSERT_TRUE(unreadable->keptAs.has_value());
        const QString kept = *unreadable->keptAs;
        EXPECT_EQ(keptFiles(dir), QStringList{QFileInfo(kept).fileName()});
        EXPECT_EQ(FileBytes::of(kept), bytes);
        EXPECT_EQ(defaults.takeUnreadable(), std::nullopt); // told once

        defaults.setValue(QStringLiteral("lastPassageID"), 3);
        EXPECT_EQ(FileBytes::of(kept), bytes);
        EXPECT_EQ(Defaults(path).value(QStringLiteral("lastPassageID")), QVariant(qint64(3)));
        EXPECT_EQ(keptFiles(dir).size(), 1);
    }
}

TEST(Defaults, AReadableFileIsNotKeptAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    FileBytes::write(path, goodSettings);
    Defaults defaults(path);
    EXPECT_EQ(defaults.takeUnreadable(), std::nullopt);
    EXPECT_TRUE(keptFiles(dir).isEmpty());
}

// A value this version cannot read reads as absent but survives writes of
// other keys exactly as it was stored.
TEST(Defaults, AValueThatCannotBeReadIsKeptAsStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QJsonObject unreadable = QJsonDocument::fromJson(R"({
        "unknownTag": {"t": "date", "v": "2026-01-01"},
        "wrongType": {"t": "int", "v": "seven"},
        "notWhole": {"t": "int", "v": 1.5},
        "beyond64Bits": {"t": "int", "v": 1e30},
        "notBase64": {"t": "data", "v": "!!!not base64!!!"},
        "partlyBase64": {"t": "data", "v": "QUJD!"},
        "notTagged": 42
    })").object();
    FileBytes::write(path, QJsonDocument(unreadable).toJson());

    Defaults defaults(path);
    EXPECT_EQ(defaults.takeUnreadable(), std::nullopt);
    for (const QString& key : unreadable.keys()) {
        EXPECT_FALSE(defaults.value(key).isValid()) << key.toStdString();
        EXPECT_FALSE(defaults.contains(key)) << key.toStdString();
    }
    defaults.setValue(QStringLiteral("wasReading"), true);

    const QJsonObject stored = QJsonDocument::fromJson(FileBytes::of(path)).object();
    for (const QString& key : unreadable.keys())
        EXPECT_EQ(stored.value(key), unreadable.value(key)) << key.toStdString();
    EXPECT_EQ(Defaults(path).value(QStringLiteral("wasReading")), QVariant(true));

    // Written anew, the key holds the new value.
    defaults.setValue(QStringLiteral("wrongType"), 7);
    EXPECT_EQ(Defaults(path).value(QStringLiteral("wrongType")), QVariant(qint64(7)));
}

// One element of a list that cannot be read costs only itself: the others
// read, and it stays in its place through every write.
TEST(Defaults, AListKeepsEveryElementItCanReadAndTheOthersAsStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QJsonObject stored = QJsonDocument::fromJson(R"({"list": {"t": "list", "v": [
        {"t": "int", "v": 1}, {"t": "colour", "v": "red"}, {"t": "text", "v": "two"}, null, 1.5,
        {"t": "int", "v": 1e300}, {"t": "list", "v": [{"t": "int", "v": 3}, {"t": "int", "v": "x"}]}]}})").object();
    FileBytes::write(path, QJsonDocument(stored).toJson());

    Defaults defaults(path);
    const QVariantList list = defaults.value(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 7);
    EXPECT_EQ(list.at(0), QVariant(qint64(1)));
    EXPECT_EQ(list.at(2), QVariant(QStringLiteral("two")));
    EXPECT_EQ(list.at(6).toList().value(0), QVariant(qint64(3)));
    for (const int unreadable : {1, 3, 4, 5})
        EXPECT_TRUE(DefaultsFormat::isKept(list.at(unreadable))) << unreadable;
    EXPECT_TRUE(DefaultsFormat::isKept(list.at(6).toList().value(1)));

    defaults.setValue(QStringLiteral("wasReading"), true);
    EXPECT_EQ(QJsonDocument::fromJson(FileBytes::of(path)).object().value(u"list"), stored.value(u"list"));
    // Set again as read, it is stored as it was.
    defaults.setValue(QStringLiteral("list"), list);
    EXPECT_EQ(QJsonDocument::fromJson(FileBytes::of(path)).object().value(u"list"), stored.value(u"list"));
}

// The log names a value it skipped by its stored form, cut short when long
// (a record may hold a whole passage), and never through a character.
TEST(Defaults, ASkippedValueIsToldBriefly)
{
    const QString a58(58, QLatin1Char('a'));
    const QString laughing = QStringLiteral("\U0001F600"); // two UTF-16 units
    const QList<std::tuple<const char*, QJsonValue, QString>> cases{
        {"short", QJsonObject{{"t", "bool"}, {"v", 1}}, QStringLiteral(R"({"t":"bool","v":1})")},
        {"null", QJsonValue::Null, QStringLiteral("null")},
        {"sixtyCharacters", a58, QStringLiteral("\"%1\"").arg(a58)},
        {"long", QString(100, QLatin1Char('a')), QStringLiteral("\"%1a… (102 characters)").arg(a58)},
        {"pairAtTheCut", a58 + laughing + QString(10, QLatin1Char('b')),
         QStringLiteral("\"%1… (72 characters)").arg(a58)},
    };
    for (const auto& [name, stored, told] : cases)
        EXPECT_EQ(DefaultsFormat::briefly(stored).toStdString(), told.toStdString()) << name;
}

} // namespace

// Values set soon are read back at once and reach the file at the latest
// when the hold-back runs out, with any plain write, or when the settings close.
TEST(Defaults, AValueSetSoonIsReadAtOnceAndReachesTheFileWithoutLoss)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QString key = QStringLiteral("matnSize");
    const auto stored = [&] { return QJsonDocument::fromJson(FileBytes::of(path)).object().value(key).toObject().value(u"v"); };
    {
        // A hold-back that never runs out in the test: only the other ways write.
        Defaults defaults(path, std::chrono::hours(1));
        QSignalSpy changed(&defaults, &Defaults::changed);
        for (int size = 20; size <= 30; ++size)
            defaults.setValueSoon(key, size);
        EXPECT_EQ(defaults.value(key), QVariant(30));
        EXPECT_EQ(changed.count(), 11);
        EXPECT_TRUE(stored().isUndefined()); // no write per step of a drag

        // Any plain write takes what is held back along with it.
        defaults.setValue(QStringLiteral("other"), true);
        EXPECT_EQ(stored(), QJsonValue(30));

        defaults.setValueSoon(key, 32);
    }
    EXPECT_EQ(stored(), QJsonValue(32));
    EXPECT_EQ(Defaults(path).value(key), QVariant(32));
}

// Changes that never pause (a reader holding the arrow key down) still reach
// the file once the hold-back runs out, and not only after they stop: a
// change held back while another waits does not start the hold-back again.
TEST(Defaults, ChangesThatNeverPauseAreWrittenWhenTheHoldBackRunsOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QString key = QStringLiteral("lastPassageID");
    {
        // Read off the hold-back's own timer, whatever the machine's speed:
        // events are not processed meanwhile, so it cannot run out, and the
        // write it waits for is due a hold-back after the first change.
        constexpr qint64 interval = 1000;
        Defaults defaults(path, std::chrono::milliseconds(interval));
        auto* const holdBack = defaults.findChild<QTimer*>();
        ASSERT_NE(holdBack, nullptr);
        defaults.setValueSoon(key, 1);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        QTest::qSleep(300);
        defaults.setValueSoon(key, 2);
        const qint64 passed = sinceFirst.elapsed();
        ASSERT_TRUE(holdBack->isActive());
        // A coarse timer may end up to 5% either side of its interval.
        EXPECT_LE(holdBack->remainingTime(), interval - passed + interval / 20 + 1)
            << "the second change started the hold-back again";
    }

    // And the hold-back that runs out writes.
    Defaults defaults(path, std::chrono::milliseconds(20));
    defaults.setValueSoon(key, 3);
    const auto written = [&] { return Defaults(path).value(key) == QVariant(qint64(3)); };
    QDeadlineTimer deadline(60000);
    while (!written() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(written());
}

namespace {

int modeOf(const QString& path) { return FileModes::of(path); }

void setMode(const QString& path, int mode) { ASSERT_TRUE(FileModes::set(path, mode)); }

const QString kept = QStringLiteral("lastPassageID");

// A folder the test may fill up: a small file system of its own, which
// tests/system/as-user.sh mounts where the machine allows it.
QString smallDisk() { return qEnvironmentVariable("SORVIK_SMALL_DISK"); }

} // namespace

// The file and its folder are private to the user. Made before they were, they
// are made so when the settings are opened; a stricter mode stays as it is.
TEST(Defaults, TheFileAndItsFolderAreOwnerOnlyAndAnExistingModeIsOnlyTightened)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Sorvik/deeper"));
    const QString path = folder + QStringLiteral("/settings.json");
    Defaults(path).setValue(kept, 1);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("Sorvik"))), 0700);

    struct Case {
        int file, folder, fileAfter, folderAfter;
    };
    for (const Case& c : {Case{0644, 0755, 0600, 0700}, Case{0666, 0777, 0600, 0700}, Case{0640, 0750, 0600, 0700},
                          Case{0600, 0700, 0600, 0700}, Case{0400, 0500, 0400, 0500}, Case{0444, 0555, 0400, 0500}}) {
        SCOPED_TRACE(QStringLiteral("%1 in %2").arg(c.file, 0, 8).arg(c.folder, 0, 8).toStdString());
        setMode(path, c.file);
        setMode(folder, c.folder);
        const Defaults opened(path);
        EXPECT_EQ(modeOf(path), c.fileAfter);
        EXPECT_EQ(modeOf(folder), c.folderAfter);
        EXPECT_EQ(opened.value(kept), QVariant(qint64(1)));
        setMode(folder, 0700);
    }

    // A file named straight in a shared folder, as /tmp is, leaves the folder shared.
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    setMode(shared, 01777);
    Defaults(shared + QStringLiteral("/settings.json")).setValue(kept, 2);
    EXPECT_EQ(Defaults(shared + QStringLiteral("/settings.json")).value(kept), QVariant(qint64(2)));
    EXPECT_EQ(modeOf(shared), 01777);
}

namespace {

// Why a case cannot make its fault on this machine; none when it can.
std::optional<std::string> cannotRun(bool needsUser, bool needsSmallDisk)
{
    if (needsUser && !FileModes::permissionsApply())
        return "root reads and writes it all the same (tests/system/as-user.sh runs it as another user)";
    if (needsSmallDisk && smallDisk().isEmpty())
        return "no small file system to fill (tests/system/as-user.sh mounts one where the machine allows it)";
    return std::nullopt;
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

struct WriteFault {
    const char* name;
    // Makes the writes of the file at path fail; returns what the reason says.
    std::function<QString(const QString& path)> breakIt;
    std::function<void(const QString& path)> mend;
    bool needsUser = false; // root writes a read-only file all the same
    bool needsSmallDisk = false;
};

const QList<WriteFault> writeFaults{
    {"readOnlyFile",
     [](const QString& path) {
         setMode(path, 0400);
         return QStringLiteral("is read-only");
     },
     [](const QString& path) { setMode(path, 0600); }, true},
    {"readOnlyFolder",
     [](const QString& path) {
         setMode(folderOf(path), 0500);
         return QStringLiteral("cannot be written to");
     },
     [](const QString& path) { setMode(folderOf(path), 0700); }, true},
    {"fullDisk",
     [](const QString& path) {
         QFile fill(folderOf(path) + QStringLiteral("/filler"));
         EXPECT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
         const QByteArray block(4096, 'x');
         while (fill.write(block) == block.size()) {
         }
         return QStringLiteral("The disk is full.");
     },
     [](const QString& path) { QFile::remove(folderOf(path) + QStringLiteral("/filler")); }, false, true},
    // Even root cannot make a folder where a file stands.
    {"folderIsAFile",
     [](const QString& path) {
         QDir(folderOf(path)).removeRecursively();
         QFile blocker(folderOf(path));
         blocker.open(QIODevice::WriteOnly);
         return QStringLiteral("could not be made");
     },
     [](const QString& path) {
         QFile::remove(folderOf(path));
         QDir().mkpath(folderOf(path));
     }},
};

void PrintTo(const WriteFault& c, std::ostream* out) { *out << c.name; }

class DefaultsWriteFault : public ::testing::TestWithParam<WriteFault> {};

} // namespace

// A write that fails keeps the value for this run, says once why, leaves
// the file as it was, and the next change tries again and saves everything.
TEST_P(DefaultsWriteFault, IsToldOnceKeepsTheValuesAndIsTriedAgain)
{
    const WriteFault& c = GetParam();
    if (const auto reason = cannotRun(c.needsUser, c.needsSmallDisk))
        GTEST_SKIP() << *reason;
    QTemporaryDir scratch(c.needsSmallDisk ? smallDisk() + QStringLiteral("/XXXXXX") : QString());
    ASSERT_TRUE(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("Sorvik/settings.json"));
    Defaults(path).setValue(kept, 12);
    const QByteArray before = FileBytes::of(path);

    Defaults defaults(path);
    QSignalSpy failed(&defaults, &Defaults::writeFailed);
    const QString reason = c.breakIt(path);
    defaults.setValue(QStringLiteral("wasReading"), true);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.first().first().toString().contains(reason)) << failed.first().first().toString().toStdString();
    EXPECT_EQ(defaults.writeFailure(), failed.first().first().toString());
    EXPECT_EQ(defaults.value(QStringLiteral("wasReading")), QVariant(true)); // kept for this run
    EXPECT_EQ(defaults.value(kept), QVariant(qint64(12)));
    if (QFileInfo::exists(path)) {
        EXPECT_EQ(FileBytes::of(path), before); // nothing else lost
    }

    defaults.setValue(QStringLiteral("appLanguage"), QStringLiteral("ar"));
    EXPECT_EQ(failed.count(), 1) << "told once";

    c.mend(path);
    defaults.setValueSoon(QStringLiteral("matnSize"), 31);
    defaults.flush();
    EXPECT_EQ(defaults.writeFailure(), std::nullopt);
    Defaults reread(path);
    EXPECT_EQ(reread.value(kept), QVariant(qint64(12)));
    EXPECT_EQ(reread.value(QStringLiteral("wasReading")), QVariant(true));
    EXPECT_EQ(reread.value(QStringLiteral("appLanguage")), QVariant(QStringLiteral("ar")));
    EXPECT_EQ(reread.value(QStringLiteral("matnSize")), QVariant(qint64(31)));

    // Failing again after a success is news again.
    c.breakIt(path);
    defaults.setValue(QStringLiteral("wasReading"), false);
    EXPECT_EQ(failed.count(), 2);
    c.mend(path);
}

INSTANTIATE_TEST_SUITE_P(Defaults, DefaultsWriteFault, ::testing::ValuesIn(writeFaults),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct ReadFault {
    const char* name;
    std::function<void(const QString& path)> make;
    bool needsUser = false;
};

const QList<ReadFault> readFaults{
    {"modeNone",
     [](const QString& path) {
         FileBytes::write(path, goodSettings);
         setMode(path, 0);
     },
     true},
    {"folderInItsPlace",
     [](const QString& path) {
         QDir().mkpath(path);
         FileBytes::write(path + QStringLiteral("/inside"), goodSettings);
     }},
};

void PrintTo(const ReadFault& c, std::ostream* out) { *out << c.name; }

class DefaultsReadFault : public ::testing::TestWithParam<ReadFault> {};

} // namespace

// A file that cannot be read is set aside like a damaged one: the user is
// told, and the first write starts a new file beside it.
TEST_P(DefaultsReadFault, TheFileIsKeptAside)
{
    const ReadFault& c = GetParam();
    if (const auto reason = cannotRun(c.needsUser, false))
        GTEST_SKIP() << *reason;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    c.make(path);

    Defaults defaults(path);
    EXPECT_FALSE(defaults.contains(QStringLiteral("lastPassageID")));
    const std::optional<QString> aside = defaults.takeUnreadable().value_or(PrivateFiles::UnreadableFile{}).keptAs;
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(keptFiles(dir).size() + QDir(dir.path()).entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::Dirs).size(), 1u);
    defaults.setValue(QStringLiteral("wasReading"), false);
    EXPECT_EQ(defaults.writeFailure(), std::nullopt);
    EXPECT_EQ(Defaults(path).value(QStringLiteral("wasReading")), QVariant(false));
    EXPECT_TRUE(QFileInfo(*aside).exists());
}

INSTANTIATE_TEST_SUITE_P(Defaults, DefaultsReadFault, ::testing::ValuesIn(readFaults),
                         [](const auto& info) { return std::string(info.param.name); });
