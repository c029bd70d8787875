#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// File modes in tests. Permission bits stop every user but root: the tests
// that rely on them skip as root, and tests/system/as-user.sh runs them again
// as an ordinary user.
namespace FileModes {

inline bool permissionsApply() { return ::geteuid() != 0; }

// The permission bits of the file or folder, -1 when there is none.
inline int of(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

inline bool set(const QString& path, int mode) { return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0; }

} // namespace FileModes
