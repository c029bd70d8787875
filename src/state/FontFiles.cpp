/*
 * Reads font family names in two ways: familiesInFile() inspects a file's bytes without
 * registering anything, while registerForProcess() adds the file to the application's font
 * database and caches the names by path. registerShipped() runs the second over the shipped files
 * and turns thrown errors into a list.
 */
#include "state/FontFiles.h"

#include "library/Resources.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>

namespace FontFiles {

QString unreadableDescription()
{
    return QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.");
}

QStringList familiesInFile(const QString& path, qint64 maximumSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that grew since it was measured is read no further than the limit.
    const QByteArray bytes = file.read(maximumSize + 1);
    // The one byte beyond the limit tells the cases apart: with a limit of 1000, a read of 1000
    // bytes passes and one of 1001 is refused.
    if (bytes.size() > maximumSize)
        return {};
    const QRawFont font(bytes, 12);
    if (!font.isValid() || font.familyName().isEmpty())
        return {};
    return {font.familyName()};
}

QStringList registerForProcess(const QString& path)
{
    // Registration lasts for the whole process, so what was registered is
    // remembered for the whole process too.
    static QHash<QString, QStringList> registered;
    // Resolves links and relative parts, so two paths to one file share an entry. It is empty for
    // a file that does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        throw Error{unreadableDescription()};
    if (const auto known = registered.constFind(canonical); known != registered.cend())
        return known.value();

    const int id = QFontDatabase::addApplicationFont(canonical);
    if (id < 0)
        throw Error{unreadableDescription()};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        // Takes the nameless registration back; as nothing was remembered, a later call tries
        // afresh.
        QFontDatabase::removeApplicationFont(id);
        throw Error{unreadableDescription()};
    }
    registered.insert(canonical, families);
    return families;
}

QStringList shippedFiles() { return {QStringLiteral("Amiri-Regular.ttf"), QStringLiteral("Amiri-Bold.ttf")}; }

QStringList registerShipped()
{
    QStringList failures;
    for (const QString& shipped : shippedFiles()) {
        const std::optional<QString> path = Resources::file(shipped);
        try {
            // A face absent from the resources is skipped and not reported as a failure.
            if (path)
                registerForProcess(*path);
        } catch (const Error& error) {
            failures.append(shipped + QStringLiteral(": ") + error.description);
        }
    }
    return failures;
}

} // namespace FontFiles
