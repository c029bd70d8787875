#include "settings/PrivateFiles.h"

#include "settings/AppLanguage.h"
#include "settings/DirectionIsolates.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

UnreadableFile failure(const QString& path, UnreadableFile::Cause cause, const QString& detail)
{
    return UnreadableFile{path, cause, detail, std::nullopt};
}

UnreadableFile systemFailure(const QString& path, UnreadableFile::Cause cause)
{
    return failure(path, cause, QString::fromLocal8Bit(std::strerror(errno)));
}

// A descriptor open for reading on the file at path, or why there is none.
// None at all when nothing stands there.
std::optional<std::variant<int, UnreadableFile>> openFile(const QString& path)
{
    using Cause = UnreadableFile::Cause;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 && errno == ENOENT)
        return std::nullopt;
    // Looked at before it is opened: opening a device may already do something.
    if (::stat(name.constData(), &info) != 0)
        return systemFailure(path, Cause::other); // a link that leads nowhere, among others
    const auto notAFile = [&] {
        if (S_ISDIR(info.st_mode))
            return failure(path, Cause::folderInItsPlace, QStringLiteral("a folder stands in its place"));
        return failure(path, Cause::notAFile, QStringLiteral("something other than a file stands in its place"));
    };
    if (!S_ISREG(info.st_mode))
        return notAFile();
    // Non-blocking all the same: a pipe may have taken the file's place since.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == EACCES || errno == EPERM)
            return systemFailure(path, Cause::notPermitted);
        return systemFailure(path, Cause::other);
    }
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        const UnreadableFile why = S_ISREG(info.st_mode) ? systemFailure(path, Cause::other) : notAFile();
        ::close(descriptor);
        return why;
    }
    return descriptor;
}

} // namespace

std::optional<UnreadableFile> whyUnreadable(const QString& path)
{
    std::optional<std::variant<int, UnreadableFile>> opened = openFile(path);
    if (!opened)
        return std::nullopt;
    if (const UnreadableFile* why = std::get_if<UnreadableFile>(&*opened))
        return *why;
    ::close(std::get<int>(*opened));
    return std::nullopt;
}

std::variant<QByteArray, UnreadableFile> readWhole(const QString& path, qint64 bound)
{
    std::optional<std::variant<int, UnreadableFile>> opened = openFile(path);
    if (!opened)
        return QByteArray();
    if (const UnreadableFile* why = std::get_if<UnreadableFile>(&*opened))
        return *why;
    const int descriptor = std::get<int>(*opened);
    // One byte over the bound tells a file that grew past it while it was read.
    QByteArray bytes;
    char chunk[65536];
    while (bytes.size() <= bound) {
        const ssize_t got = ::read(descriptor, chunk, size_t(qMin<qint64>(sizeof chunk, bound + 1 - bytes.size())));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const UnreadableFile why = systemFailure(path, UnreadableFile::Cause::other);
            ::close(descriptor);
            return why;
        }
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    ::close(descriptor);
    if (bytes.size() > bound)
        return failure(path, UnreadableFile::Cause::tooLarge,
                       QStringLiteral("it is larger than %1 bytes, more than the program ever writes").arg(bound));
    return bytes;
}

bool makeOwnerOnly(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    // Through a link the mode would be another file's; a pipe or a device
    // in the file's place is not the user's file either. A folder shared with
    // others (/tmp and its like, marked sticky) or another user's is never
    // the program's own, whatever file is named in it.
    if (!(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        || (S_ISDIR(info.st_mode) && ((info.st_mode & S_ISVTX) || info.st_uid != ::geteuid())))
        return true;
    const mode_t mode = info.st_mode & 07777;
    if ((mode & 077) == 0)
        return true;
    return ::chmod(name.constData(), mode & ~mode_t(077)) == 0;
}

bool makeFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder || !makeFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(folder).isDir());
}

bool makeFile(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor >= 0)
        return ::close(descriptor) == 0;
    return errno == EEXIST;
}

std::optional<QString> setAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // rename(2) moves a folder as well as a file.
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return std::nullopt;
    return aside;
}

std::optional<QString> write(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!makeFolder(info.absolutePath()))
        return whyNotWritten(path, bytes.size(), L(QStringLiteral("The folder %@ could not be made."), DirectionIsolates::leftToRight(info.absolutePath())));
    const bool isNew = !info.exists();
    QSaveFile file(path);
    // An existing file's mode is carried over to the new contents. Unbuffered:
    // a write that fails only when a buffer is flushed at commit goes unseen,
    // and a full disk would leave the file empty.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && (!isNew || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        && file.write(bytes) == bytes.size() && file.commit();
    if (written)
        return std::nullopt;
    return whyNotWritten(path, bytes.size(), file.errorString());
}

QString whyNotWritten(const QString& path, qint64 size, const QString& systemError)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (file.exists() && !file.isWritable())
        return L(QStringLiteral("The file %@ is read-only."), DirectionIsolates::leftToRight(file.absoluteFilePath()));
    if (folder.isDir() && !folder.isWritable())
        return L(QStringLiteral("The folder %@ cannot be written to."), DirectionIsolates::leftToRight(folder.absoluteFilePath()));
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() < size + qMax(storage.blockSize(), 1))
        return L(QStringLiteral("The disk is full."));
    return systemError;
}

} // namespace PrivateFiles
