#pragma once

#include <QPushButton>
#include <QUrl>

#include <functional>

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
// Hands the address to the desktop's default handler (browser, mail); refuses
// any other kind. Returns whether it was handed over.
bool open(const QUrl& url);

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
