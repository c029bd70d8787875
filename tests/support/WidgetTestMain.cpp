#include "state/FontFiles.h"

#include <QApplication>
#include <QDebug>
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
    return RUN_ALL_TESTS();
}
