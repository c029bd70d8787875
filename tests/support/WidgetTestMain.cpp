#include "state/FontFiles.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TALVERA_SORVIK_RESOURCES"))
        qputenv("TALVERA_SORVIK_RESOURCES", SORVIK_TEST_RESOURCES);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvera Sorvik Tests"));
    // The program's own style and fonts, so layouts and pixels match what users see.
    QApplication::setStyle(QStringLiteral("Fusion"));
    for (const QString& failure : FontFiles::registerShipped())
        qWarning() << "Amiri could not be registered:" << failure;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the tests handed to deleteLater (a chat turn's view replaced when
    // the language changes) is still waiting: they run no event loop, and
    // processEvents at this level never delivers a deferred delete. Delete it
    // now, as QCoreApplication::exec does when the program's loop ends;
    // otherwise its widgets, and the font engines their laid-out text holds,
    // outlive the application, and the leak check reports the fontconfig
    // patterns those engines keep (scripts/lsan.supp says why only those).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
