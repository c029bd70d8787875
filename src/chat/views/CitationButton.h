#pragma once

#include "views/TextStyles.h"

#include <QAbstractButton>
#include <QString>

class ChatText;
class QLabel;

// A citation under a chat answer: the book symbol and the source's title with
// its volume:page, as one borderless button whose text wraps to the width it is
// given (inside a word too), so a long title never widens the transcript. The title is shown as
// written: no markup, and an "&" is a character, not a shortcut's mark.
class CitationButton : public QAbstractButton {
    Q_OBJECT
public:
    CitationButton(const QString& citation, TextStyle style, QWidget* parent = nullptr);

    const QString& citation() const { return m_citation; }
    ChatText* textLabel() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateIcon();

    QString m_citation;
    QLabel* m_icon;
    ChatText* m_text;
};
