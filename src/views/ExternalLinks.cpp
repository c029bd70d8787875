#include "views/ExternalLinks.h"

#include "views/Layouts.h"

#include "settings/AppLanguage.h"
#include "settings/StringTable.h"
#include "settings/DirectionIsolates.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace {

std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> function;
    return function;
}

const QString alertName = QStringLiteral("linkAlert");

int& runningOpeners()
{
    static int count = 0;
    return count;
}

void tellNotOpened(const QUrl& url, QWidget* asking)
{
    QWidget* window = asking ? asking->window() : nullptr;
    if (ExternalLinks::failureAlert(window))
        return;
    auto* alert = new QMessageBox(window);
    alert->setObjectName(alertName);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(L(QStringLiteral("Link Not Opened")));
    alert->setTextFormat(Qt::PlainText);
    // A web address is shown so that it can be copied; a message's address
    // holds the whole shared text.
    alert->setText(url.scheme() == QLatin1String("mailto")
                       ? L(QStringLiteral("No mail application on this system could start the message."))
                       : L(QStringLiteral("No application on this system could open %@."),
                           DirectionIsolates::leftToRight(url.toDisplayString())));
    alert->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alert->setDefaultButton(alert->addButton(L(QStringLiteral("OK")), QMessageBox::AcceptRole));
    alert->open();
}

// The desktop's opener is run as a child whose end we hear of: it may start
// and then find nothing to hand the address to ("no method available"), which
// only its exit status says. The address is its one argument, never seen by a
// shell. Its output goes where ours goes, as it would had the desktop run it.
void startOpener(const QUrl& url, QWidget* asking)
{
    QPointer<QWidget> window = asking ? asking->window() : nullptr;
    auto* opener = new QProcess(qApp);
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    ++runningOpeners();
    const auto ended = [opener, url, window](bool opened) {
        --runningOpeners();
        opener->disconnect();
        opener->deleteLater();
        if (!opened)
            tellNotOpened(url, window ? window.data() : QApplication::activeWindow());
    };
    QObject::connect(opener, &QProcess::finished, opener, [ended](int code, QProcess::ExitStatus status) {
        ended(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [ended](QProcess::ProcessError error) {
        // A crash is heard of again as the end of the run.
        if (error == QProcess::FailedToStart)
            ended(false);
    });
    // An opener still running at Quit (a browser it waits for) is stopped
    // with the application, which is no failure to tell.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, opener, [opener] { opener->disconnect(); });
    opener->start(QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded())});
}

} // namespace

namespace ExternalLinks {

QUrl openAIPrivacyPolicy() { return QUrl(QStringLiteral("https://openai.com/policies/privacy-policy/")); }

QUrl openITITermsOfUse() { return QUrl(QStringLiteral("https://openiti.org/terms-of-use.html")); }

QUrl openITICopyrightPolicy() { return QUrl(QStringLiteral("https://openiti.org/copyright.html")); }

QUrl supportMail() { return QUrl(QStringLiteral("mailto:") + StringTable::supportEmail); }

bool isOpenable(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    // A message needs a recipient or a body: a shared passage names no one.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty() || url.hasQuery();
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
}

bool isWebAddress(const QUrl& url) { return isOpenable(url) && url.scheme() != QLatin1String("mailto"); }

bool open(const QUrl& url, QWidget* asking)
{
    if (!isOpenable(url)) {
        tellNotOpened(url, asking);
        return false;
    }
    if (!opener()) {
        startOpener(url, asking);
        return true;
    }
    const bool opened = opener()(url);
    if (!opened)
        tellNotOpened(url, asking);
    return opened;
}

int openersRunning() { return runningOpeners(); }

QMessageBox* failureAlert(const QWidget* within)
{
    if (!within)
        return nullptr;
    for (QMessageBox* alert : within->findChildren<QMessageBox*>(alertName, Qt::FindDirectChildrenOnly)) {
        if (alert->isVisible())
            return alert;
    }
    return nullptr;
}

void setOpenerForTesting(std::function<bool(const QUrl&)> function) { opener() = std::move(function); }

} // namespace ExternalLinks

LinkButton::LinkButton(const QString& title, const QUrl& url, QWidget* parent)
    : QPushButton(title, parent)
    , m_url(url)
{
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(url.toDisplayString()));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    applyPalette();
    connect(this, &QPushButton::clicked, this, [this] { ExternalLinks::open(m_url, this); });
}

void LinkButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // Setting the palette below raises PaletteChange again.
        if (!m_applyingPalette) {
            m_applyingPalette = true;
            applyPalette();
            m_applyingPalette = false;
        }
    }
}

void LinkButton::applyPalette()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    setPalette(palette);
}
