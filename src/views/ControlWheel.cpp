#include "views/ControlWheel.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>

namespace {

bool isGuarded(const QObject* object)
{
    if (qobject_cast<const QScrollBar*>(object) != nullptr)
        return false;
    return qobject_cast<const QComboBox*>(object) != nullptr || qobject_cast<const QAbstractSpinBox*>(object) != nullptr
        || qobject_cast<const QAbstractSlider*>(object) != nullptr;
}

// A combo box keeps the focus after its list closes, most often with nothing
// chosen: the focus says nothing of whether the user means to turn it, and a
// wheel turned on the way down the page would change it. It takes the wheel
// only while its list is open. A slider or a spin box is turned on purpose
// once it has the keyboard focus.
bool takesTheWheel(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->view() != nullptr && combo->view()->isVisible();
    return control->hasFocus();
}

class ControlWheelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && isGuarded(watched)) {
            // With the wheel focus Qt would hand the control the focus first and
            // then let the same wheel change it.
            auto* control = static_cast<QWidget*>(watched);
            if (control->focusPolicy() == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
        } else if (event->type() == QEvent::Wheel && isGuarded(watched)
                   && !takesTheWheel(static_cast<QWidget*>(watched))) {
            // Ignored and kept from the control: Qt hands it on to the parents,
            // up to the scroll area that moves the page.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void guardControlsFromWheel()
{
    static QPointer<QObject> installed;
    if (installed || qApp == nullptr)
        return;
    installed = new ControlWheelFilter(qApp);
    qApp->installEventFilter(installed);
}
