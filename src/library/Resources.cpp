#include "library/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Resources {

QString directory()
{
    const QString fromEnvironment = qEnvironmentVariable("TALVERA_SORVIK_RESOURCES");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QDir executableFolder(QCoreApplication::applicationDirPath());
    const QString besideExecutable = executableFolder.filePath(QStringLiteral("resources"));
    if (QFileInfo(besideExecutable).isDir())
        return besideExecutable;
    // Found from the executable rather than from the prefix configured at build
    // time, so an installed tree still works once moved or unpacked elsewhere.
    return QDir::cleanPath(executableFolder.filePath(QStringLiteral("../share/talvera-sorvik")));
}

std::optional<QString> file(const QString& name)
{
    const QString path = QDir(directory()).filePath(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

} // namespace Resources
