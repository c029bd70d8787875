#pragma once

#include <QLabel>

// One line of interface text that a narrow row shortens at the text's own end
// with "…" instead of clipping it mid-glyph; where fewer than three letters
// would be left, it shows nothing, leaving its place to a symbol beside it.
// It never asks its row for more
// than the ellipsis, so it forces no width on what holds it. The whole text
// stays its accessible name and, while shortened, its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_full;
};
