#include "state/AnnotationStore.h"
#include "state/UnreadableFileMessage.h"

#include "support/FileModes.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

// Whatever stands at the notes path, or beside it where SQLite keeps its log
// and shared memory, the store opens without hanging or reading without end.
// Anything but a file is set aside where the folder can be written (the entry
// itself, a link as a link), or left as it is where it cannot, and its mode
// is never changed.

namespace {

enum class Kind { pipe, device, socket, linkToZero, linkToNull, linkToPipe, linkToFolder };
enum class Where { store, log };

struct Case {
    std::string name;
    Kind kind;
    Where where;
    bool readOnlyFolder;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The type bits of the entry itself, and for a link what it names.
struct Entry {
    mode_t mode = 0;
    QByteArray target;

    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* out)
{
    *out << "mode " << std::oct << entry.mode << std::dec << (entry.target.isEmpty() ? "" : " to ") << entry.target.constData();
}

Entry entryOf(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return {};
    Entry entry{info.st_mode, {}};
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t size = ::readlink(name.constData(), target, sizeof target);
        entry.target = QByteArray(target, int(qMax<ssize_t>(size, 0)));
    }
    return entry;
}

int modeOf(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// What was set aside beside path, links and special files included.
QStringList keptBeside(const QString& path)
{
    const QFileInfo file(path);
    return QDir(file.absolutePath())
        .entryList({file.fileName() + QStringLiteral(".unreadable-*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

class NotesPathKindsTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { FileModes::set(m_folder, 0700); }

    // Makes the kind of entry at path; false when this machine does not allow it.
    bool make(Kind kind, const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        const QByteArray elsewhere = QFile::encodeName(m_dir.filePath(QStringLiteral("elsewhere")));
        switch (kind) {
        case Kind::pipe:
            return ::mkfifo(name.constData(), 0644) == 0 && ::chmod(name.constData(), 0644) == 0;
        case Kind::device:
            return ::mknod(name.constData(), S_IFCHR | 0644, makedev(1, 3)) == 0;
        case Kind::socket: {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (name.size() >= qsizetype(sizeof address.sun_path))
                return false;
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(descriptor);
            return bound && ::chmod(name.constData(), 0644) == 0;
        }
        case Kind::linkToZero:
            return ::symlink("/dev/zero", name.constData()) == 0;
        case Kind::linkToNull:
            return ::symlink("/dev/null", name.constData()) == 0;
        case Kind::linkToPipe:
            return ::mkfifo(elsewhere.constData(), 0644) == 0 && ::chmod(elsewhere.constData(), 0644) == 0
                && ::symlink(elsewhere.constData(), name.constData()) == 0;
        case Kind::linkToFolder:
            return QDir().mkpath(QFile::decodeName(elsewhere)) && ::symlink(elsewhere.constData(), name.constData()) == 0;
        }
        return false;
    }

    QTemporaryDir m_dir;
    QString m_folder = m_dir.filePath(QStringLiteral("notes"));
    QString m_path = m_folder + QStringLiteral("/Notes.store");
};

TEST_P(NotesPathKindsTest, OpensOnlyFilesAndSetsAsideAnythingElseWhereItCan)
{
    const Case& c = GetParam();
    if (c.readOnlyFolder && !FileModes::permissionsApply())
        GTEST_SKIP() << "root writes the folder all the same (tests/system/as-user.sh runs it)";
    ASSERT_TRUE(QDir().mkpath(m_folder));
    if (c.where == Where::log) {
        AnnotationStore earlier(m_path);
        ASSERT_TRUE(earlier.addNote({QStringLiteral("passage"), 1}, 1, {0, 3}, QStringLiteral("abc"),
                                    QStringLiteral("an earlier note"), {}));
    }
    const QString troubled = c.where == Where::store ? m_path : m_path + QStringLiteral("-wal");
    if (!make(c.kind, troubled))
        GTEST_SKIP() << "this machine does not let the test make " << c.name << ": " << std::strerror(errno);
    const Entry before = entryOf(troubled);
    const int zeroMode = modeOf("/dev/zero");
    const int elsewhereMode = modeOf(QFile::encodeName(m_dir.filePath(QStringLiteral("elsewhere"))).constData());
    if (c.readOnlyFolder) {
        ASSERT_TRUE(FileModes::set(m_folder, 0500));
    }

    std::unique_ptr<AnnotationStore> store;
    {
        const Watchdog watchdog(std::chrono::seconds(60), "opening the notes store over " + c.name);
        store = std::make_unique<AnnotationStore>(m_path);
    }

    const std::optional<PrivateFiles::UnreadableFile> unreadable = store->takeUnreadable();
    EXPECT_FALSE(store->takeUnreadable().has_value()) << "told once";
    const QStringList kept = keptBeside(troubled);
    if (c.where == Where::store) {
        // Told, with what stands there named in the sentence.
        ASSERT_TRUE(unreadable.has_value());
        const QString told = UnreadableFileMessage::forNotes(*unreadable);
        EXPECT_TRUE(told.contains(c.kind == Kind::linkToFolder ? QStringLiteral("a folder stands in its place")
                                                               : QStringLiteral("something other than a file stands in its place")))
            << told.toStdString();
        EXPECT_EQ(unreadable->keptAs.has_value(), !c.readOnlyFolder) << told.toStdString();
        EXPECT_EQ(store->isOpen(), !c.readOnlyFolder);
    } else {
        // The log holds no notes when it is not a file: the notes file opens as it is.
        EXPECT_FALSE(unreadable.has_value()) << UnreadableFileMessage::forNotes(*unreadable).toStdString();
        EXPECT_TRUE(store->isOpen());
        ASSERT_EQ(store->all().size(), 1);
        EXPECT_EQ(store->all().first().text, QStringLiteral("an earlier note"));
    }

    // The entry itself renamed, a link as a link, or left where it stands.
    ASSERT_EQ(kept.size(), c.readOnlyFolder ? 0 : 1) << kept.join(u' ').toStdString();
    const QString keptPath = c.readOnlyFolder ? troubled : QFileInfo(troubled).absolutePath() + u'/' + kept.first();
    EXPECT_EQ(entryOf(keptPath), before); // its mode too: never tightened, nor what a link names
    EXPECT_EQ(modeOf("/dev/zero"), zeroMode);
    EXPECT_EQ(modeOf(QFile::encodeName(m_dir.filePath(QStringLiteral("elsewhere"))).constData()), elsewhereMode);

    // Where the folder can be written, notes are kept again, in a file.
    if (!c.readOnlyFolder) {
        ASSERT_TRUE(store->addNote({QStringLiteral("passage"), 2}, 2, {0, 3}, QStringLiteral("abc"),
                                   QStringLiteral("a new note"), {}));
        store.reset();
        EXPECT_EQ(entryOf(m_path).mode & S_IFMT, mode_t(S_IFREG));
        EXPECT_EQ(AnnotationStore(m_path).all().size(), c.where == Where::log ? 2 : 1);
    }
}

std::vector<Case> cases()
{
    const std::pair<const char*, Kind> kinds[] = {
        {"pipe", Kind::pipe},           {"device", Kind::device},         {"socket", Kind::socket},
        {"linkToZero", Kind::linkToZero}, {"linkToNull", Kind::linkToNull}, {"linkToPipe", Kind::linkToPipe},
        {"linkToFolder", Kind::linkToFolder}};
    std::vector<Case> result;
    for (const Where where : {Where::store, Where::log}) {
        for (const auto& [kind, value] : kinds) {
            // Only root makes a device, and root writes any folder.
            for (const bool readOnly : {false, true}) {
                if (readOnly && value == Kind::device)
                    continue;
                result.push_back(Case{std::string(where == Where::store ? "store_" : "log_") + kind
                                          + (readOnly ? "_readOnlyFolder" : ""),
                                      value, where, readOnly});
            }
        }
    }
    return result;
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotesPathKindsTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
