#include "state/NotesCopy.h"

#include "state/FileEntry.h"
#include "state/NotesFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String namePrefix("sorvik-notes-copy-");
const QLatin1String lockName("in-use");

NotesFileError copyFailure(const QString& why)
{
    return NotesFileError{QStringLiteral("the notes file could not be copied to be read: ") + why};
}

NotesFileError copyFailure() { return copyFailure(QString::fromLocal8Bit(std::strerror(errno))); }

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

void copyFile(const QString& from, const QString& to)
{
    // Not blocking: what stood there when it was looked at may be gone.
    Descriptor source{::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat info {};
    if (source.fd < 0 || ::fstat(source.fd, &info) != 0)
        throw copyFailure();
    if (!S_ISREG(info.st_mode))
        throw copyFailure(QStringLiteral("it is not a file"));
    Descriptor target{::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (target.fd < 0)
        throw copyFailure();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(source.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw copyFailure();
        if (count == 0)
            return;
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(target.fd, buffer + written, size_t(count - written));
            if (step < 0 && errno == EINTR)
                continue;
            if (step < 0)
                throw copyFailure();
            written += step;
        }
    }
}

} // namespace

NotesCopy::NotesCopy(const QString& source)
{
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + namePrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(folder.data()))
        throw copyFailure();
    m_folder = QFile::decodeName(folder);
    try {
        // Locked under another name and only then named, so that no start
        // that looks for copies left behind finds this one not yet held.
        const QByteArray unheld = QFile::encodeName(m_folder + QStringLiteral("/lock"));
        m_lock = ::open(unheld.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0
            || ::rename(unheld.constData(), QFile::encodeName(m_folder + QLatin1Char('/') + lockName).constData()) != 0)
            throw copyFailure();
        copyFile(source, path());
        const QString log = source + QStringLiteral("-wal");
        // A log that is not a file is not read: the notes file is read without it.
        if (FileEntry::at(log).kind == FileEntry::Kind::file)
            copyFile(log, path() + QStringLiteral("-wal"));
    } catch (...) {
        discard();
        throw;
    }
}

NotesCopy::~NotesCopy() { discard(); }

void NotesCopy::discard()
{
    // Removed while still held, so that no other start takes it for one left behind.
    QDir(m_folder).removeRecursively();
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

QString NotesCopy::path() const { return m_folder + QStringLiteral("/Notes.store"); }

void NotesCopy::removeStale()
{
    const QDir temporary(QDir::tempPath());
    const QStringList found = temporary.entryList({namePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : found) {
        const QString folder = temporary.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        // A folder without its lock is one being made.
        Descriptor lock{::open(QFile::encodeName(folder + QLatin1Char('/') + lockName).constData(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        if (lock.fd >= 0 && ::flock(lock.fd, LOCK_EX | LOCK_NB) == 0)
            QDir(folder).removeRecursively();
    }
}
