#include "views/ExternalLinks.h"

#include "views/Layouts.h"

#include "settings/StringTable.h"

#include <QDesktopServices>
#include <QEvent>

namespace {

std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> function;
    return function;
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

bool open(const QUrl& url)
{
    if (!isOpenable(url))
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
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
    connect(this, &QPushButton::clicked, this, [this] { ExternalLinks::open(m_url); });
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
