// Turns SQL text into the library or the roots database:
//   sorvik-build-library library|roots OUTPUT SCRIPT.sql...
#include "LibraryBuilder.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <stdexcept>

// Returns 2 for wrong arguments, 1 for a failed read or build and 0 on success.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Four arguments are the least: program name, kind, output and one script.
    if (arguments.size() < 4 || (arguments[1] != QLatin1String("library") && arguments[1] != QLatin1String("roots"))) {
        std::fprintf(stderr, "usage: sorvik-build-library library|roots OUTPUT SCRIPT.sql...\n");
        return 2;
    }
    // All scripts are read before the build starts, so an unreadable one leaves an existing output
    // file untouched.
    QStringList scripts;
    for (const QString& name : arguments.mid(3)) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 1;
        }
        scripts.append(QString::fromUtf8(file.readAll()));
    }
    try {
        if (arguments[1] == QLatin1String("library"))
            LibraryBuilder::buildLibrary(arguments[2], scripts);
        else
            LibraryBuilder::buildRoots(arguments[2], scripts);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(arguments[2]), error.what());
        // The connection was closed as the exception left the builder, so the half-built file can
        // be removed and is not mistaken for a finished one.
        QFile::remove(arguments[2]);
        return 1;
    }
    return 0;
}
