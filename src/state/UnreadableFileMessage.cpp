#include "state/UnreadableFileMessage.h"

#include "settings/AppLanguage.h"
#include "settings/DirectionIsolates.h"

namespace UnreadableFileMessage {

namespace {

using Cause = PrivateFiles::UnreadableFile::Cause;

QString reason(const PrivateFiles::UnreadableFile& file)
{
    switch (file.cause) {
    case Cause::folderInItsPlace:
        return L(QStringLiteral("a folder stands in its place"));
    case Cause::notAFile:
        return L(QStringLiteral("something other than a file stands in its place"));
    case Cause::tooLarge:
        return L(QStringLiteral("the file is far larger than any this program writes"));
    case Cause::notPermitted:
        return L(QStringLiteral("reading it is not permitted"));
    case Cause::empty:
        return L(QStringLiteral("the file is empty"));
    case Cause::damaged:
        return L(QStringLiteral("its contents are damaged"));
    case Cause::other:
        break;
    }
    // The system's or SQLite's own words, which have no translation.
    return DirectionIsolates::byFirstStrong(file.detail);
}

QString path(const QString& path) { return DirectionIsolates::leftToRight(path); }

// One sentence for a file that was set aside, the other for one left where it was.
QString told(const PrivateFiles::UnreadableFile& file, const QString& keptAside, const QString& leftInPlace)
{
    if (file.keptAs)
        return L(keptAside, path(file.path), reason(file), path(*file.keptAs));
    return L(leftInPlace, path(file.path), reason(file));
}

} // namespace

QString forSettings(const PrivateFiles::UnreadableFile& file)
{
    if (!file.unreadableKeys.isEmpty()) {
        QStringList keys;
        for (const QString& key : file.unreadableKeys)
            keys.append(path(key));
        const QString named =
            keys.join(AppLanguages::current() == AppLanguage::arabic ? QStringLiteral("، ") : QStringLiteral(", "));
        if (file.keptAs)
            return L(QStringLiteral("The settings %@ in %@ could not be read (their bytes are not text), so they start from "
                                    "their defaults; every other setting was read. The file as it was is kept as %@."),
                     named, path(file.path), path(*file.keptAs));
        return L(QStringLiteral("The settings %@ in %@ could not be read (their bytes are not text), so they start from "
                                "their defaults; every other setting was read. The file is left as it is."),
                 named, path(file.path));
    }
    return told(file,
                QStringLiteral("The settings in %@ could not be read (%@), so they start from their defaults. "
                               "The unreadable file was kept as %@."),
                QStringLiteral("The settings in %@ could not be read (%@) nor set aside, so they start from their "
                               "defaults and the file is left as it is."));
}

QString forNotes(const PrivateFiles::UnreadableFile& file)
{
    return told(file,
                QStringLiteral("Notes in %@ could not be read (%@), so a new notes store was started. "
                               "The unreadable file was kept as %@."),
                QStringLiteral("Notes in %@ could not be opened (%@). The file is left as it is, and notes can "
                               "neither be shown nor added until it can be opened."));
}

} // namespace UnreadableFileMessage
