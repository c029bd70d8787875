#pragma once

#include "library/LibraryRecords.h"

#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <QUrl>

#include <optional>

// What a unit's link to the open passage rests on: its relationship, what it
// was matched on, the review note, the excerpt notice and the source's page.
class LinkInfoPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int popupWidth = 320;

    LinkInfoPopup(const Commentary& item, const std::optional<QUrl>& url, const QString& font, QWidget* parent = nullptr);
};

// The small button beside a unit that opens its link information in a popup.
class LinkInfoButton : public QToolButton {
    Q_OBJECT
public:
    // `url`: the address of the unit's source, if it has one; `font`: the reading font.
    LinkInfoButton(Commentary item, std::optional<QUrl> url, QString font, QWidget* parent = nullptr);

    const Commentary& item() const { return m_item; }
    QString symbol() const;
    // The open popup; none while closed.
    LinkInfoPopup* popup() const { return m_popup; }
    void showPopup();

private:
    Commentary m_item;
    std::optional<QUrl> m_url;
    QString m_font;
    QPointer<LinkInfoPopup> m_popup;
};
