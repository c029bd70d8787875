#pragma once

#include <QString>

// What stands at a path, seen with lstat and stat alone: nothing is opened,
// so a pipe, a device or a socket standing where a file belongs holds nobody
// up and floods nobody with bytes.
struct FileEntry {
    // unseen: the system would not say (a folder on the way that cannot be
    // searched, among others); otherType: an entry of a kind not named here.
    enum class Kind { nothing, file, folder, pipe, device, socket, otherType, linkToNothing, unseen };

    // For a link, what it leads to.
    Kind kind = Kind::nothing;
    bool isLink = false;

    static FileEntry at(const QString& path);

    // Something that is neither a file nor a folder (or a link to one), nor
    // nothing: reading it could block, or never end.
    bool isNeitherFileNorFolder() const;

    // What it is, in English for the log: "a named pipe", "a link to a device".
    QString description() const;
};
