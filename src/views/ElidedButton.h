#pragma once

#include <QPushButton>

// A push button whose title, where its row is too narrow for it, gives up its
// end to "…" instead of being clipped at the button's edges; it keeps room for
// at least the title's first letters, never a lone "…". The title stays
// whole as the button's text (read aloud, and its tooltip while shortened).
class ElidedButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidedButton(const QString& text, QWidget* parent = nullptr);

    // The title as drawn at the present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the button takes around its title.
    int chrome() const;
};
