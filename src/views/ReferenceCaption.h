#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <utility>

// The caption naming a printed place, "<title> <volume>:<page>", on one line
// in the caption style: a link opening the source's address when that is a web
// page, plain secondary text otherwise. The title is library text, shown as
// written. Where the line is too narrow the title gives way at its own end;
// the volume:page never does. The caption sits at the interface's leading side
// of the room it is given.
class ReferenceCaption : public QWidget {
    Q_OBJECT
public:
    ReferenceCaption(const QString& title, const QString& citation, const std::optional<QUrl>& url,
                     QWidget* parent = nullptr);

    // The whole caption, as read aloud.
    QString text() const { return m_title + QLatin1Char(' ') + m_citation; }
    // The caption as drawn at the present width.
    QString shownText() const;
    // The address it opens; none for plain text.
    std::optional<QUrl> url() const { return m_url; }
    bool isLink() const { return m_url.has_value(); }
    // Where the text is drawn, inside the caption's own rectangle.
    QRect textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize sizeFor(const QString& text) const;
    void measure();

    QString m_title;
    QString m_citation;
    std::optional<QUrl> m_url;
    bool m_pressed = false;
    // Measured once per font: a layout asks for them many times over, and
    // each measure shapes the Arabic text anew.
    QSize m_hint;
    QSize m_minimum;
    // The shown text at the width it was cut for: every paint asks again.
    mutable std::optional<std::pair<int, QString>> m_shown;
};

// The caption of a place of a source, a link only when its address is a web page.
ReferenceCaption* referenceCaption(const QString& title, const QString& citation, const std::optional<QUrl>& url,
                                   QWidget* parent = nullptr);
