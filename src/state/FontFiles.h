#pragma once

#include <QString>
#include <QStringList>

// Font files and their registration for the running process. Needs a
// QGuiApplication (the font database).
namespace FontFiles {

// A file that holds no usable font.
struct Error {
    QString description;
};

// What is said of a file that is not a font.
QString unreadableDescription();

// Family names of the fonts in the file, read without registering it; empty
// when the file cannot be read, holds no font or is longer than maximumSize.
QStringList familiesInFile(const QString& path, qint64 maximumSize);

// Registers the file's fonts for this process and returns their family names.
// A file registered before is not added a second time; its names come back as
// they did then. Throws Error when the file holds no usable font.
QStringList registerForProcess(const QString& path);

// The faces the program ships among its resources.
QStringList shippedFiles();
// Registers the shipped faces found among the resources; returns the
// description of each failure, none when all loaded.
QStringList registerShipped();

} // namespace FontFiles
