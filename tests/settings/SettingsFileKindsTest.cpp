#include "settings/Defaults.h"

#include "support/FileBytes.h"
#include "support/FileModes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Cause = PrivateFiles::UnreadableFile::Cause;

// Runs the work on a thread of its own. Work that has not returned within
// the bound fails the test and ends the program: a hang must not hang the suite.
template <typename Work>
auto withinBound(Work work) -> decltype(work())
{
    using Result = decltype(work());
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> done = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (done.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: the settings did not open within two minutes\n");
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return done.get();
}

// What the settings at path made of it when they were opened.
struct Opened {
    std::optional<PrivateFiles::UnreadableFile> unreadable;
    QVariantMap values;
};

Opened open(const QString& path, const QStringList& keys)
{
    return withinBound([path, keys] {
        Defaults defaults(path);
        Opened opened{defaults.takeUnreadable(), {}};
        for (const QString& key : keys)
            if (defaults.contains(key))
                opened.values.insert(key, defaults.value(key));
        return opened;
    });
}


struct stat entryOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

const QByteArray readableSettings = R"({"wasReading":{"t":"bool","v":true},"lastPassageID":{"t":"int","v":12}})";
const QStringList goodKeys{QStringLiteral("wasReading"), QStringLiteral("lastPassageID")};

// A settings file of exactly size bytes that holds readableSettings and one long text.
QByteArray settingsOfSize(qint64 size)
{
    const QByteArray head = readableSettings.chopped(1) + R"(,"filler":{"t":"text","v":")";
    const QByteArray tail = "\"}}";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

struct Kind {
    const char* name;
    // Puts the kind at path.
    std::function<void(const QString& path)> make;
    // None when the settings are read from it.
    std::optional<Cause> cause;
};

const QList<Kind> kinds{
    {"fifo", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0); },
     Cause::notAFile},
    {"linkToDevZero", [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
     Cause::notAFile},
    {"socket",
     [](const QString& path) {
         const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const QByteArray name = QFile::encodeName(path);
         ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
         std::copy(name.begin(), name.end(), address.sun_path);
         ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(listener);
     },
     Cause::notAFile},
    {"overTheBound", [](const QString& path) { FileBytes::write(path, settingsOfSize(Defaults::largestFile + 1)); },
     Cause::tooLarge},
    {"atTheBound", [](const QString& path) { FileBytes::write(path, settingsOfSize(Defaults::largestFile)); }, std::nullopt},
    {"linkToAFile",
     [](const QString& path) {
         FileBytes::write(path + QStringLiteral(".real"), readableSettings);
         ASSERT_TRUE(QFile::link(path + QStringLiteral(".real"), path));
     },
     std::nullopt},
};

} // namespace

// Whatever stands at the settings path is opened without blocking and read
// only when it is a file within the bound. Anything else is told and set
// aside as it is (the entry renamed, a link still leading where it led, a
// pipe's mode untouched), and the first write starts a file of its own;
// where the folder cannot be written it is left as it is, and never written over.
TEST(Defaults, WhateverStandsAtThePathIsReadOnlyWhenItIsAFileWithinTheBound)
{
    for (const bool readOnlyFolder : {false, true}) {
        if (readOnlyFolder && !FileModes::permissionsApply())
            continue; // root writes the folder all the same; tests/system/as-user.sh runs this as another user
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + (readOnlyFolder ? " in a read-only folder" : ""));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("s.json"));
            kind.make(path);
            const struct stat before = entryOf(path);
            if (readOnlyFolder) {
                ASSERT_TRUE(FileModes::set(dir.path(), 0500));
            }

            const Opened opened = open(path, goodKeys);
            if (readOnlyFolder) {
                ASSERT_TRUE(FileModes::set(dir.path(), 0700));
            }
            if (!kind.cause) {
                EXPECT_EQ(opened.unreadable, std::nullopt);
                EXPECT_EQ(opened.values.value(QStringLiteral("lastPassageID")), QVariant(qint64(12)));
                continue;
            }
            ASSERT_TRUE(opened.unreadable.has_value());
            EXPECT_EQ(opened.unreadable->cause, *kind.cause);
            EXPECT_TRUE(opened.values.isEmpty());
            const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("s.json.unreadable-*")}, QDir::System | QDir::AllEntries);
            // The entry itself, as it was, at its new name or its old one.
            const QString now = readOnlyFolder ? path : dir.filePath(aside.value(0));
            EXPECT_EQ(aside.size(), readOnlyFolder ? 0 : 1);
            EXPECT_EQ(opened.unreadable->keptAs, readOnlyFolder ? std::nullopt : std::optional<QString>(now));
            const struct stat after = entryOf(now);
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            if (!S_ISREG(before.st_mode)) {
                EXPECT_EQ(after.st_mode, before.st_mode); // only the user's own files are made owner-only
            }
            EXPECT_EQ(after.st_ino, before.st_ino);
            if (QFileInfo(now).isSymLink()) {
                EXPECT_EQ(QFileInfo(now).symLinkTarget(), QStringLiteral("/dev/zero"));
            }

            if (readOnlyFolder)
                continue;
            Defaults reopened(path);
            reopened.setValue(QStringLiteral("wasReading"), false);
            EXPECT_EQ(reopened.writeFailure(), std::nullopt);
            EXPECT_TRUE(S_ISREG(entryOf(path).st_mode));
            EXPECT_EQ(Defaults(path).value(QStringLiteral("wasReading")), QVariant(false));
        }
    }
}

namespace {

struct BadBytes {
    const char* name;
    QByteArray stored;
    QString unreadableKey;
};

const QList<BadBytes> badBytes{
    {"aStrayByte", R"("appLanguage":{"t":"text","v":"e)" "\xff" R"(n"})", QStringLiteral("appLanguage")},
    {"anOverlongSlash", R"("appLanguage":{"t":"text","v":"e)" "\xc0\xaf" R"(n"})", QStringLiteral("appLanguage")},
    {"aSurrogate", R"("appLanguage":{"t":"text","v":"e)" "\xed\xa0\x80" R"(n"})", QStringLiteral("appLanguage")},
    {"cutShort", R"("appLanguage":{"t":"text","v":"en)" "\xd8" R"("})", QStringLiteral("appLanguage")},
    {"pastTheLastCodePoint", R"("appLanguage":{"t":"text","v":")" "\xf4\x90\x80\x80" R"("})",
     QStringLiteral("appLanguage")},
    {"inAListElement",
     R"("appLanguage":{"t":"list","v":[{"t":"text","v":"a"},{"t":"text","v":")" "\xfe" R"("}]})",
     QStringLiteral("appLanguage")},
    {"inTheKey", R"("app)" "\xff" R"(Language":{"t":"text","v":"en"})", QStringLiteral("app\uFFFDLanguage")},
};

} // namespace

// One byte that is not UTF-8 costs only the value that holds it: every other
// value is read, the user is told which key was lost, and the file as it was
// is kept aside byte for byte.
TEST(Defaults, BytesThatAreNotUtf8CostOnlyTheValueThatHoldsThem)
{
    // Text that is UTF-8 of every length, and characters of the private
    // use area written plainly and escaped, all read as they were.
    const QByteArray others =
        R"("wasReading":{"t":"bool","v":true},"lastPassageID":{"t":"int","v":12},)"
        R"("title":{"t":"text","v":"الحمد لله €𝄞"},"marks":{"t":"text","v":")" "\xee\x80\x80" R"(\ue001\uE002"},)";
    for (const BadBytes& c : badBytes) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.json"));
        const QByteArray original = "{" + others + c.stored + "}";
        FileBytes::write(path, original);

        Defaults defaults(path);
        EXPECT_EQ(defaults.value(QStringLiteral("wasReading")), QVariant(true));
        EXPECT_EQ(defaults.value(QStringLiteral("lastPassageID")), QVariant(qint64(12)));
        EXPECT_EQ(defaults.value(QStringLiteral("title")), QVariant(QStringLiteral("الحمد لله €𝄞")));
        EXPECT_EQ(defaults.value(QStringLiteral("marks")), QVariant(QStringLiteral("\uE000\uE001\uE002")));
        EXPECT_FALSE(defaults.contains(QStringLiteral("appLanguage")));
        const std::optional<PrivateFiles::UnreadableFile> unreadable = defaults.takeUnreadable();
        ASSERT_TRUE(unreadable.has_value());
        EXPECT_EQ(unreadable->unreadableKeys, QStringList{c.unreadableKey});
        ASSERT_TRUE(unreadable->keptAs.has_value());
        EXPECT_EQ(FileBytes::of(*unreadable->keptAs), original);

        // What was read is written anew at once, beside the file kept aside,
        // so that the next start does not begin from the defaults.
        QDeadlineTimer deadline(60000);
        while (!QFileInfo::exists(path) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Defaults written(path);
        EXPECT_EQ(written.takeUnreadable(), std::nullopt);
        EXPECT_EQ(written.value(QStringLiteral("title")), QVariant(QStringLiteral("الحمد لله €𝄞")));
        EXPECT_EQ(written.value(QStringLiteral("lastPassageID")), QVariant(qint64(12)));
        EXPECT_FALSE(written.contains(QStringLiteral("appLanguage")));
        EXPECT_EQ(FileBytes::of(*unreadable->keptAs), original);
    }
}

// The words of a failed write's reason are looked up in the interface
// language, which is itself read from the settings: the write must not hold
// the settings while it looks them up. Run in a process of its own, where
// the interface language has not been looked up yet, with a watchdog.
TEST(Defaults, AFailedWriteOfTheStandardSettingsIsToldAndNeverHangs)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(120); // a deadlock ends the process with SIGALRM
            QTemporaryDir dir;
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
            // A file where the settings folder goes: even root cannot write there.
            FileBytes::write(dir.filePath(QStringLiteral("Sorvik")), "a file");
            Defaults::standard().setValue(QStringLiteral("wasReading"), true);
            std::fprintf(stderr, "%s\n", qUtf8Printable(Defaults::standard().writeFailure().value_or(QStringLiteral("none"))));
            std::fflush(nullptr);
            std::_Exit(Defaults::standard().value(QStringLiteral("wasReading")) == QVariant(true) ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "could not be made");
}
