/*
 * Classifies what stands at a path by its mode bits. FileEntry::at() looks first at the entry
 * itself and, only if that is a link, a second time at its target; the other methods work from the
 * kind and link flag it returns.
 */
#include "state/FileEntry.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

FileEntry::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileEntry::Kind::file;
    if (S_ISDIR(mode))
        return FileEntry::Kind::folder;
    if (S_ISFIFO(mode))
        return FileEntry::Kind::pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileEntry::Kind::device;
    if (S_ISSOCK(mode))
        return FileEntry::Kind::socket;
    return FileEntry::Kind::otherType;
}

} // namespace

FileEntry FileEntry::at(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // ENOTDIR counts as nothing too: in "a/b" where "a" is a plain file, no "b" can exist. Other
    // errors, such as a refused permission, leave the question open and give unseen.
    if (::lstat(name.constData(), &info) != 0)
        return FileEntry{errno == ENOENT || errno == ENOTDIR ? Kind::nothing : Kind::unseen, false};
    if (!S_ISLNK(info.st_mode))
        return FileEntry{kindOf(info.st_mode), false};
    // stat follows the whole chain of links, so the kind is that of the final target. ELOOP covers
    // links that lead round in a circle and so never reach one.
    if (::stat(name.constData(), &info) != 0)
        return FileEntry{errno == ENOENT || errno == ELOOP ? Kind::linkToNothing : Kind::unseen, true};
    return FileEntry{kindOf(info.st_mode), true};
}

bool FileEntry::isNeitherFileNorFolder() const
{
    switch (kind) {
    case Kind::pipe:
    case Kind::device:
    case Kind::socket:
    case Kind::otherType:
        return true;
    // unseen lands here as well, so a false answer does not prove that the path holds a file or
    // folder.
    case Kind::nothing:
    case Kind::file:
    case Kind::folder:
    case Kind::linkToNothing:
    case Kind::unseen:
        break;
    }
    return false;
}

QString FileEntry::description() const
{
    QString what;
    switch (kind) {
    case Kind::nothing:
        what = QStringLiteral("nothing");
        break;
    case Kind::file:
        what = QStringLiteral("a file");
        break;
    case Kind::folder:
        what = QStringLiteral("a folder");
        break;
    case Kind::pipe:
        what = QStringLiteral("a named pipe");
        break;
    case Kind::device:
        what = QStringLiteral("a device");
        break;
    case Kind::socket:
        what = QStringLiteral("a socket");
        break;
    case Kind::otherType:
        what = QStringLiteral("an entry that is not a file");
        break;
    case Kind::linkToNothing:
        // Returns at once, since the shared ending would give "a link to a link that leads
        // nowhere".
        return QStringLiteral("a link that leads nowhere");
    case Kind::unseen:
        return QStringLiteral("an entry that cannot be seen");
    }
    return isLink ? QStringLiteral("a link to ") + what : what;
}
