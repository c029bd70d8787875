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

std::optional<UnreadableFile> whyUnreadable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 && errno == ENOENT)
        return std::nullopt;
    const auto failure = [&](UnreadableFile::Cause cause) {
        return UnreadableFile{path, cause, QString::fromLocal8Bit(std::strerror(errno)), std::nullopt};
    };
    if (::stat(name.constData(), &info) != 0)
        return failure(UnreadableFile::Cause::other); // a link that leads nowhere, among others
    if (S_ISDIR(info.st_mode))
        return UnreadableFile{path, UnreadableFile::Cause::folderInItsPlace, QStringLiteral("a folder stands in its place"),
                              std::nullopt};
    // Non-blocking, so that a pipe in its place cannot hold the start up.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        const bool forbidden = errno == EACCES || errno == EPERM;
        return failure(forbidden ? UnreadableFile::Cause::notPermitted : UnreadableFile::Cause::other);
    }
    ::close(descriptor);
    return std::nullopt;
}

bool makeOwnerOnly(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    // Through a link the mode would be another file's. A folder shared with
    // others (/tmp and its like, marked sticky) or another user's is never
    // the program's own, whatever file is named in it.
    if (S_ISLNK(info.st_mode) || (S_ISDIR(info.st_mode) && ((info.st_mode & S_ISVTX) || info.st_uid != ::geteuid())))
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
