#include <QGuiApplication>
#include <gtest/gtest.h>

// The core needs an application object for its event loop, settings and futures,
// and a GUI one for the font database and the application palette (offscreen).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TALVERA_SORVIK_RESOURCES"))
        qputenv("TALVERA_SORVIK_RESOURCES", SORVIK_TEST_RESOURCES);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvera Sorvik Tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
