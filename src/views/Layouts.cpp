/*
 * Supplies the small helpers with which views build, empty and settle layouts and show text as it
 * is stored. Nothing is remembered between calls: a helper hands back what it makes, and the
 * lifetime of a widget then follows Qt's parent tree. The two widget classes stay inside the
 * anonymous namespace and reach callers as plain QFrame and QWidget pointers.
 */
#include "views/Layouts.h"

#include "settings/AppLanguage.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

void clearLayout(QLayout* layout)
{
    // Taking index 0 until it yields null empties the layout without any index shifting during the
    // loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Without a parent a widget counts as a window of its own until the deferred deletion
            // runs, so it is hidden first.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // A nested layout is its own item, so the delete below destroys it. Its widgets would
            // outlive that, which is why they are cleared out first.
            clearLayout(inner);
        }
        delete item;
    }
}

Qt::Alignment leadingEdge(Qt::LayoutDirection direction)
{
    return Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

void layOutUpwardNow(QWidget* widget)
{
    // A request that a child's handling posts to its parent is already queued when the loop gets
    // there. Null or a window ends the loop at once.
    for (; widget && !widget->isWindow(); widget = widget->parentWidget())
        QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
}

void alignByOwnDirection(QLabel* label)
{
    // A plain-text label turns a relative alignment by its text's direction.
    label->setAlignment(Qt::AlignLeading | (label->alignment() & Qt::AlignVertical_Mask));
}

QLabel* plainTextLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Set before the text, so that the label never tests the text for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// Conversion wraps even an empty text in a paragraph, which would no longer count as "no tooltip".
QString plainToolTip(const QString& text) { return text.isEmpty() ? QString() : Qt::convertFromPlainText(text); }

QString menuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

namespace {

// A rule one pixel high in the text colour, faint: it shows on any paper of
// either appearance, where the palette's mid tone vanishes on dark papers.
class Divider : public QFrame {
public:
    explicit Divider(QWidget* parent) : QFrame(parent)
    {
        setFrameShape(QFrame::HLine);
        setFrameShadow(QFrame::Plain);
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(0.18);
        QPainter(this).fillRect(rect(), colour);
    }
};

// Qt mirrors where a layout puts its items in a right-to-left widget, not its
// margins: the holder swaps them itself, again whenever its direction changes.
class MarginHolder : public QWidget {
public:
    MarginHolder(const QMargins& margins, QWidget* parent)
        : QWidget(parent)
        , m_margins(margins)
    {
        // applyMargins() goes through layout(), so the layout has to exist before it runs.
        new QVBoxLayout(this);
        applyMargins();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            applyMargins();
        QWidget::changeEvent(event);
    }

private:
    void applyMargins()
    {
        const QMargins& m = m_margins;
        // With left 12 and right 4, a right-to-left holder gets left 4 and right 12. The stored
        // margins stay unswapped, so repeated changes never add up.
        layout()->setContentsMargins(isRightToLeft() ? QMargins(m.right(), m.top(), m.left(), m.bottom()) : m);
    }

    QMargins m_margins;
};

} // namespace

QFrame* horizontalDivider(QWidget* parent) { return new Divider(parent); }

QWidget* withMargins(QWidget* content, const QMargins& margins, QWidget* parent)
{
    auto* holder = new MarginHolder(margins, parent);
    holder->layout()->addWidget(content);
    return holder;
}

QPushButton* layOutSheetWithDone(QDialog* sheet, QWidget* body)
{
    auto* buttons = new QDialogButtonBox(sheet);
    QPushButton* done = buttons->addButton(L("Done"), QDialogButtonBox::AcceptRole);
    done->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, sheet, &QDialog::accept);

    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 12);
    // The stretch gives spare height to the body; the button row keeps its own.
    layout->addWidget(body, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(12, 0, 12, 0);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    return done;
}
