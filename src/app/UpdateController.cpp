/*
 * Runs one update check at a time and shows its progress and outcome in a single message box. A
 * request either settles at once, for want of a usable address, or starts a coroutine that waits
 * for the feed and then shows the result. Each step goes through show, which records the state and
 * has relabel derive the dialog's texts from it. The user may close the dialog at any point, even
 * during a check; the next state shown makes a new one.
 */
#include "app/UpdateController.h"

#include "screens/ReleaseInformation.h"
#include "settings/AppLanguage.h"
#include "settings/DirectionIsolates.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>

// Feed{} runs the member defaults, so the configured address is read when the controller is
// constructed and not again at each check.
UpdateController::UpdateController()
    : UpdateController(Feed{})
{
}

UpdateController::UpdateController(Feed feed, QObject* parent)
    : QObject(parent)
    , m_feed(std::move(feed))
{
}

// The flag has to fall before the replies are aborted: an abort can resume the waiting coroutine
// at once, and it must then find the flag false and leave without touching the dialog.
UpdateController::~UpdateController()
{
    *m_alive = false;
    // A check still waiting ends now, while everything it could touch exists.
    if (m_network)
        for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>())
            reply->abort();
    // The dialog has no parent, so nothing else would delete it here. If it was closed and deleted
    // earlier the QPointer is null, and deleting null does nothing.
    delete m_dialog.data();
}

void UpdateController::checkForUpdates()
{
    // The dialog may have been closed while the check ran, so it is shown again, not just raised.
    // No checked() here: the running check emits it when it ends.
    if (m_state == State::checking) {
        show(m_state);
        return;
    }
    if (m_feed.address.isEmpty()) {
        show(State::noFeed);
        Q_EMIT checked();
        return;
    }
    // An address that is configured but not fetchable counts as a failed check, not as having no
    // feed.
    const std::optional<QUrl> address = ReleaseFeed::fetchableAddress(m_feed.address);
    if (!address) {
        show(State::failed);
        Q_EMIT checked();
        return;
    }
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    check(*address);
}

// The address is taken by value because the coroutine outlives the caller's local variable.
QCoro::Task<> UpdateController::check(QUrl address)
{
    show(State::checking);
    if (m_network == nullptr)
        m_network = new QNetworkAccessManager(this);
    // A copy of the pointer, kept in the coroutine's frame: after the wait the controller may be
    // gone, and reading m_alive through it would be invalid.
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QVersionNumber> listed = co_await ReleaseFeed::fetch(*m_network, address, m_feed.timeout);
    if (!*alive)
        co_return;
    if (listed)
        m_listed = *listed;
    // No version at all means failure, and is tested first, so the comparison never dereferences
    // an empty optional.
    show(!listed ? State::failed
                 : ReleaseFeed::isNewer(*listed, ReleaseFeed::runningVersion()) ? State::newer : State::current);
    Q_EMIT checked();
}

// The state is stored before relabel runs, since the texts are chosen from it.
void UpdateController::show(State state)
{
    m_state = state;
    if (!m_dialog) {
        auto* dialog = new QMessageBox();
        dialog->setObjectName(QStringLiteral("updateDialog"));
        // Never what keeps the program running once its windows are closed.
        dialog->setAttribute(Qt::WA_QuitOnClose, false);
        dialog->setTextFormat(Qt::PlainText);
        // A button of our own: Qt would put its own text back on a standard one
        // whenever its translations change.
        m_ok = dialog->addButton(L(QStringLiteral("OK")), QMessageBox::AcceptRole);
        connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        m_dialog = dialog;
    }
    relabel();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void UpdateController::relabel()
{
    if (!m_dialog)
        return;
    QString outcome;
    switch (m_state) {
    // A dialog is made only after show has stored another state, so idle is listed just to
    // complete the switch.
    case State::idle:
    case State::noFeed:
        outcome = L(QStringLiteral("Updates come from your system’s package manager."));
        break;
    case State::checking:
        outcome = L(QStringLiteral("Checking for updates…"));
        break;
    case State::newer:
        // The version is isolated as left-to-right so that its parts keep their order inside a
        // right-to-left sentence.
        outcome = L(QStringLiteral("Version %@ is available. Install it with your system’s package manager."),
                    DirectionIsolates::leftToRight(m_listed.toString()));
        break;
    case State::current:
        outcome = L(QStringLiteral("You have the latest version."));
        break;
    case State::failed:
        outcome = L(QStringLiteral("The check for updates failed. Try again later."));
        break;
    }
    m_dialog->setWindowTitle(L(QStringLiteral("Software Update")));
    m_dialog->setIcon(m_state == State::failed ? QMessageBox::Warning : QMessageBox::Information);
    // The button first: a shown message box fits itself to its contents when
    // its text is set, and not when a button's changes.
    m_ok->setText(L(QStringLiteral("OK")));
    m_dialog->setText(outcome + QStringLiteral("\n\n")
                      + L(QStringLiteral("Installed version: %@"),
                          DirectionIsolates::leftToRight(ReleaseInformation::version())));
}
