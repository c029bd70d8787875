#pragma once

#include <QPushButton>
#include <QUrl>

#include <functional>

class QMessageBox;

// Addresses outside the application that the screens link to, and the one way
// they are opened: only web (http, https) and mail addresses ever leave.
namespace ExternalLinks {

QUrl openAIPrivacyPolicy();
QUrl openITITermsOfUse();
QUrl openITICopyrightPolicy();
// A new message to the support address.
QUrl supportMail();

// Whether the address is one we hand to the desktop: http(s) with a host, or a
// mailto with a recipient or a body.
bool isOpenable(const QUrl& url);
// Whether the address is an openable web page (http, https): a source's own
// address is offered as a link only then.
bool isWebAddress(const QUrl& url);
// Hands the address to the desktop's opener (xdg-open), which passes it on to
// the default browser or mail program; refuses any other kind. When it is not
// opened (no opener, or the opener finds no handler on this system), the user
// is told in an alert over the window of `asking`, as soon as the opener has
// ended; nothing waits for it. Returns whether the address was handed on.
bool open(const QUrl& url, QWidget* asking);

// How many openers started here have not ended yet.
int openersRunning();

// The alert that says a link could not be opened, up over the window of
// `within` until it is answered; null otherwise.
QMessageBox* failureAlert(const QWidget* within);

// Tests replace what the desktop is asked to do; an empty function restores it.
void setOpenerForTesting(std::function<bool(const QUrl&)> opener);

} // namespace ExternalLinks

// A flat button drawn as a link: its title in the palette's link colour,
// opening its address through ExternalLinks::open when pressed.
class LinkButton : public QPushButton {
    Q_OBJECT
public:
    LinkButton(const QString& title, const QUrl& url, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();

    QUrl m_url;
    bool m_applyingPalette = false;
};
