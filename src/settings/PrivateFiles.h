#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The user's own files (settings, notes): folders made owner-only (0700), new
// files owner-only (0600). An existing file or folder made before is tightened
// to owner-only; a mode is never loosened.
namespace PrivateFiles {

// A file of the user's that could not be read when the program opened it.
struct UnreadableFile {
    // notAFile: a pipe, a device or a socket, or a link to one, stands in its place.
    enum class Cause { folderInItsPlace, notAFile, tooLarge, notPermitted, empty, damaged, other };
    QString path;
    Cause cause = Cause::other;
    // The system's or the file format's own words, in English.
    QString detail;
    // Where it was set aside; none when it was left where it is.
    std::optional<QString> keptAs;
    // When only some values in it could not be read, their keys: every other
    // value was read.
    QStringList unreadableKeys;

    bool operator==(const UnreadableFile&) const = default;
};

// Why what stands at path cannot be opened for reading: a folder in its
// place, something other than a file (a pipe, a device, a socket, or a link
// to one), reading not permitted, or the system's words. None when it is a
// file that can be read, or when there is nothing there. Never blocks, and
// reads nothing.
std::optional<UnreadableFile> whyUnreadable(const QString& path);

// The whole contents of the file at path, when it is a file (or a link to
// one) of at most bound bytes; else why not, as whyUnreadable tells it, or
// tooLarge. Never blocks, and reads no more than bound + 1 bytes whatever
// stands there.
std::variant<QByteArray, UnreadableFile> readWhole(const QString& path, qint64 bound);

// Takes every permission of group and others from an existing file or
// folder; the owner's own stay as they are, so a mode is never loosened.
// Nothing happens when there is none, nor to a shared folder (sticky, as
// /tmp) or another user's, nor to anything else (a link, a pipe, a device):
// none of those is the user's file. False when the mode could not be changed.
bool makeOwnerOnly(const QString& path);

// Makes the folder and every missing folder above it. False when it could not be made.
bool makeFolder(const QString& path);

// Makes an empty file when there is none, so that what fills it later (a
// database) finds it owner-only. False when there was none and none was made.
bool makeFile(const QString& path);

// Renames a file (or a folder, or whatever stands there: a link itself, never
// what it leads to) that cannot be read to "<path>.unreadable-<UTC time>",
// where it is kept for the user. Its new path, or none when it could not
// be renamed (errno tells why).
std::optional<QString> setAside(const QString& path);

// Replaces the file's contents whole (the old contents stay until the new
// ones are complete), making its folder when missing. The reason, as the user
// is told it, when it could not be written.
std::optional<QString> write(const QString& path, const QByteArray& bytes);

// Why a file of that size could not be written at path, as the user is told
// it: a read-only file or folder, a full disk, else the system's own words.
QString whyNotWritten(const QString& path, qint64 size, const QString& systemError);

} // namespace PrivateFiles
