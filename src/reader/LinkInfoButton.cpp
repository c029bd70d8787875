/*
 * Builds the popup that explains a link and the flat button that opens it. The button keeps its
 * own item, address and font, and a press hands them to a new popup, whose constructor reads them
 * once to add its rows. LinkStatus decides the symbol, the notice and whether the matched words
 * appear. A closed popup deletes itself, which clears the button's guarded pointer, so the next
 * press builds another.
 */
#include "reader/LinkInfoButton.h"

#include "reader/LinkStatus.h"
#include "settings/AppLanguage.h"
#include "views/ArabicLabel.h"
#include "views/ExternalLinks.h"
#include "views/Layouts.h"
#include "views/PopupPlacement.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int buttonPadding = 16;
constexpr int spacing = 10;
constexpr qreal evidenceSize = 19;

QLabel* wrapped(const QString& text, TextStyle style, bool secondary, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    TextStyles::apply(label, style, secondary);
    return label;
}

} // namespace

LinkInfoPopup::LinkInfoPopup(const Commentary& item, const std::optional<QUrl>& url, const QString& font,
                             QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(popupWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(buttonPadding, buttonPadding, buttonPadding, buttonPadding);
    layout->setSpacing(spacing);

    QLabel* relationship = wrapped(L(item.relationship()), TextStyle::headline, false, this);
    relationship->setObjectName(QStringLiteral("relationship"));
    layout->addWidget(relationship);
    if (LinkStatus::showsMatch(item)) {
        QLabel* matched = wrapped(L(QStringLiteral("Matched on")), TextStyle::caption, true, this);
        matched->setObjectName(QStringLiteral("matchedOn"));
        layout->addWidget(matched);
        auto* evidence = new ArabicLabel(item.evidence, evidenceSize, font, this);
        evidence->setObjectName(QStringLiteral("evidence"));
        layout->addWidget(evidence);
    }
    if (!item.reviewNote.isEmpty()) {
        QLabel* note = wrapped(item.reviewNote, TextStyle::callout, false, this);
        note->setObjectName(QStringLiteral("reviewNote"));
        layout->addWidget(note);
    }
    // The notice is empty for a unit without a source excerpt, and then no row is added.
    if (const QString notice = LinkStatus::excerptNotice(item); !notice.isEmpty()) {
        QLabel* label = wrapped(L(notice), TextStyle::caption, true, this);
        label->setObjectName(QStringLiteral("excerptNotice"));
        layout->addWidget(label);
    }
    // The address is optional, so its presence is tested first; one that is absent, or that
    // isWebAddress() refuses, gives a popup without this button.
    if (url && ExternalLinks::isWebAddress(*url)) {
        auto* open = new LinkButton(L(QStringLiteral("Open Source Text")), *url, this);
        open->setObjectName(QStringLiteral("openSourceText"));
        TextStyles::apply(open, TextStyle::callout);
        layout->addWidget(open, 0, Qt::AlignLeading);
    }
}

LinkInfoButton::LinkInfoButton(Commentary item, std::optional<QUrl> url, QString font, QWidget* parent)
    : QToolButton(parent), m_item(std::move(item)), m_url(std::move(url)), m_font(std::move(font))
{
    setAutoRaise(true);
    // Tab reaches the button, but a mouse press does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(L(QStringLiteral("About this link")));
    // symbol() reads m_item, since the item parameter has already been moved from.
    setIcon(Symbols::icon(symbol()));
    connect(this, &QToolButton::clicked, this, &LinkInfoButton::showPopup);
}

QString LinkInfoButton::symbol() const { return LinkStatus::symbol(m_item); }

void LinkInfoButton::showPopup()
{
    // A second press while it is open leaves it open.
    if (m_popup && m_popup->isVisible())
        return;
    m_popup = new LinkInfoPopup(m_item, m_url, m_font, this);
    // The popup is a window of its own, and Qt does not pass a parent's layout direction on to
    // windows.
    m_popup->setLayoutDirection(layoutDirection());
    // The width is fixed, so the height comes from wrapping the rows at 320 pixels; the size is
    // set before the popup is placed and shown.
    const QSize size(LinkInfoPopup::popupWidth, m_popup->heightForWidth(LinkInfoPopup::popupWidth));
    m_popup->resize(size);
    // Below the button, or above it near the window's bottom, inside the window.
    placePopup(m_popup, this, rect());
    m_popup->show();
}

