#include "app/SingleInstance.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvera Sorvik"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    return 0;
}
