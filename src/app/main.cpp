#include "app/ControlPlaces.h"
#include "app/DesktopIdentity.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/SorvikApp.h"
#include "app/TerminationSignals.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Sorvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvera Sorvik"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    DesktopIdentity::apply();
    ControlPlaces::installIfAsked();

    // Before anything reads the settings or the notes: one process writes them.
    SingleInstance instance;
    const SingleInstance::Result claimed = instance.claim();
    switch (claimed.claim) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::unanswered:
    case SingleInstance::Claim::failed:
        std::fprintf(stderr, "%s\n", qPrintable(claimed.message));
        return 1;
    }

    // A stop request that comes while the store starts is acted on once the event loop runs.
    TerminationSignals termination;
    SorvikApp sorvik;
    QObject::connect(&instance, &SingleInstance::activationRequested, &sorvik, &SorvikApp::activate);
    // Logout and shutdown end the program the way Quit does: every window closed first.
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &sorvik, &SorvikApp::quit);
    sorvik.newWindow();
    return app.exec();
}
