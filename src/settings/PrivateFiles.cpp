#include "settings/PrivateFiles.h"

#include "settings/AppLanguage.h"
#include "settings/TextIsolation.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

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
        return whyNotWritten(path, bytes.size(), L(QStringLiteral("The folder %@ could not be made."), leftToRightIsolated(info.absolutePath())));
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
        return L(QStringLiteral("The file %@ is read-only."), leftToRightIsolated(file.absoluteFilePath()));
    if (folder.isDir() && !folder.isWritable())
        return L(QStringLiteral("The folder %@ cannot be written to."), leftToRightIsolated(folder.absoluteFilePath()));
    const QStorageInfo storage(folder.absoluteFilePath());
    if (storage.isValid() && storage.bytesAvailable() < size + qMax(storage.blockSize(), 1))
        return L(QStringLiteral("The disk is full."));
    return systemError;
}

} // namespace PrivateFiles
