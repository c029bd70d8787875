#pragma once

#include <QToolButton>

class QColor;
class QPainter;

// A checkable text button of a picker or an option switch. Its checked state
// is drawn in the selection colours: the style's own pressed look is a shade
// of the button colour that can hardly be told from the others, above all in
// the dark appearance. With the keyboard focus it shows a ring in either
// state.
class ChoiceButton : public QToolButton {
    Q_OBJECT
public:
    explicit ChoiceButton(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawFocusRing(QPainter& painter, const QColor& colour) const;
};
