#include "library/Resources.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Resources {

QString directory()
{
    const QString fromEnvironment = qEnvironmentVariable("TALVERA_SORVIK_RESOURCES");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString besideExecutable = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    if (QFileInfo(besideExecutable).isDir())
        return besideExecutable;
    return QString::fromUtf8(BuildInfo::installedResourcesDir);
}

std::optional<QString> file(const QString& name)
{
    const QString path = QDir(directory()).filePath(name);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

} // namespace Resources
