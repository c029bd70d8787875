#include "reader/NoteBox.h"

#include "reader/Tone.h"
#include "state/AnnotationStore.h"
#include "settings/AppLanguage.h"
#include "settings/Defaults.h"
#include "views/ArabicLabel.h"
#include "views/Layouts.h"
#include "views/PopupPlacement.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr qreal inset = 8;
constexpr qreal dragThreshold = 10;
constexpr qreal boxCornerRadius = 12;
const QString xKey = QStringLiteral("noteBoxX");
const QString yKey = QStringLiteral("noteBoxY");

qreal storedReal(const Defaults& defaults, const QString& key)
{
    bool ok = false;
    const double value = defaults.value(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 20.0;
}

QColor separatorColour(const QPalette& palette)
{
    QColor colour = palette.color(QPalette::WindowText);
    colour.setAlphaF(0.15);
    return colour;
}

// The box's handle: a press and a move of 10 px or more drag it; the
// translation is measured in global coordinates, so moving the box under the
// pointer does not feed back into it.
class DragHeader : public QWidget {
public:
    std::function<void(QPointF)> moved;
    std::function<void(QPointF)> ended;

    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_start = event->globalPosition();
        m_pressed = true;
        m_dragging = false;
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressed)
            return;
        const QPointF translation = event->globalPosition() - m_start;
        if (!m_dragging && std::hypot(translation.x(), translation.y()) < dragThreshold)
            return;
        m_dragging = true;
        moved(translation);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false))
            return;
        setCursor(Qt::OpenHandCursor);
        const QPointF translation = event->globalPosition() - m_start;
        if (!m_dragging && std::hypot(translation.x(), translation.y()) < dragThreshold)
            return;
        m_dragging = false;
        ended(translation);
    }

private:
    QPointF m_start;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace

QRectF noteBoxRect(qreal width, qreal height, qreal x, qreal y, QPointF drag, QSizeF size)
{
    const qreal left = std::min(std::max(inset, x + drag.x()), std::max(width - size.width() - inset, inset));
    const qreal bottom = std::min(std::max(inset, y - drag.y()), std::max(height - size.height() - inset, inset));
    return QRectF(QPointF(left, height - bottom - size.height()), size);
}

NoteBox::NoteBox(const NoteDraft& draft, AnnotationStore& annotations, Defaults& defaults, const QString& fontName,
                 QWidget* area, const std::optional<QRect>& anchor)
    : QFrame(area), m_draft(draft), m_annotations(annotations), m_defaults(defaults), m_anchor(anchor)
{
    setObjectName(QStringLiteral("noteBox"));
    qApp->installEventFilter(this);
    setLayoutDirection(QGuiApplication::layoutDirection());
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(0.18 * 255)));
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);

    auto* header = new DragHeader(this);
    m_header = header;
    header->setObjectName(QStringLiteral("noteBoxHeader"));
    header->setCursor(Qt::OpenHandCursor);
    header->setToolTip(L(QStringLiteral("Drag to move")));
    header->moved = [this](QPointF translation) { dragMoved(translation); };
    header->ended = [this](QPointF translation) { dragEnded(translation); };
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 9, 12, 9);
    headerRow->setSpacing(8);
    m_handle = new QLabel(header);
    headerRow->addWidget(m_handle);
    auto* title = new QLabel(m_draft.existing ? L(QStringLiteral("Note")) : L(QStringLiteral("New Note")), header);
    title->setTextFormat(Qt::PlainText);
    TextStyles::apply(title, TextStyle::headline);
    headerRow->addWidget(title);
    headerRow->addStretch();
    auto* closeButton = new QToolButton(header);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setIcon(Symbols::icon(QStringLiteral("xmark")));
    closeButton->setToolTip(L(QStringLiteral("Close")));
    closeButton->setAccessibleName(L(QStringLiteral("Close")));
    closeButton->setAutoRaise(true);
    closeButton->setCursor(Qt::ArrowCursor);
    connect(closeButton, &QToolButton::clicked, this, &NoteBox::close);
    headerRow->addWidget(closeButton);

    // Faint, from the palette at each paint, so it follows the appearance.
    QFrame* divider = horizontalDivider(this);
    divider->setObjectName(QStringLiteral("noteBoxDivider"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(10);
    auto* quote = new ArabicLabel(m_draft.quote, 18, fontName, this);
    quote->setObjectName(QStringLiteral("quote"));
    quote->setLineLimit(1);
    TextStyles::apply(quote, TextStyle::body, true);
    body->addWidget(quote);

    // Each paragraph of the note stands by its own script: an Arabic line at
    // the right, an English one at the left, in either interface.
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("noteEditor"));
    m_editor->setAcceptRichText(false);
    m_editor->setPlainText(m_draft.text);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setTabChangesFocus(true);
    TextStyles::apply(m_editor, TextStyle::body);
    m_editor->document()->setDocumentMargin(6);
    m_editor->installEventFilter(this);
    connect(m_editor, &QTextEdit::textChanged, this, &NoteBox::textChanged);
    body->addWidget(m_editor, 1);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("noteBoxError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    TextStyles::apply(m_error, TextStyle::caption);
    m_error->hide();
    body->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    if (m_draft.existing) {
        m_delete = new QPushButton(L(QStringLiteral("Delete")), this);
        m_delete->setObjectName(QStringLiteral("deleteButton"));
        m_delete->setAutoDefault(false);
        connect(m_delete, &QPushButton::clicked, this, &NoteBox::deleteNote);
        buttons->addWidget(m_delete);
    }
    buttons->addStretch();
    m_save = new QPushButton(L(QStringLiteral("Save")), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setToolTip(L(QStringLiteral("Save (Ctrl+Return)")));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &NoteBox::save);
    buttons->addWidget(m_save);
    body->addLayout(buttons);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(divider);
    column->addLayout(body, 1);

    followPalette();
    textChanged();
    area->installEventFilter(this);
    place();
}

NoteBox* NoteBox::open(const NoteDraft& draft, AnnotationStore& annotations, Defaults& defaults,
                       const QString& fontName, QWidget* area, const std::optional<QRect>& anchor)
{
    // The text the user was in when the first of the boxes opened, to go back to.
    QWidget* focused = QApplication::focusWidget();
    QPointer<QWidget> origin = focused != nullptr && area->isAncestorOf(focused) ? focused : nullptr;
    for (NoteBox* old : area->findChildren<NoteBox*>(Qt::FindDirectChildrenOnly)) {
        if (old->isAncestorOf(focused))
            origin = old->m_origin;
        old->m_closed = true;
        old->hide();
        old->deleteLater();
    }
    auto* box = new NoteBox(draft, annotations, defaults, fontName, area, anchor);
    box->m_origin = origin;
    box->show();
    box->raise();
    return box;
}

void NoteBox::textChanged()
{
    m_draft.text = m_editor->toPlainText();
    followTextDirection();
    m_save->setEnabled(!m_draft.text.trimmed().isEmpty());
}

void NoteBox::followTextDirection()
{
    // Until the note has a letter of its own, the caret waits at the
    // interface's side; then each paragraph follows its first letter.
    QTextDocument* document = m_editor->document();
    QTextOption option = document->defaultTextOption();
    const bool lettered = std::any_of(m_draft.text.cbegin(), m_draft.text.cend(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        return direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL;
    });
    const Qt::LayoutDirection wanted = lettered ? Qt::LayoutDirectionAuto : layoutDirection();
    if (option.textDirection() == wanted)
        return;
    option.setTextDirection(wanted);
    document->setDefaultTextOption(option);
}

void NoteBox::save()
{
    if (m_closed || !m_save->isEnabled())
        return;
    bool stored = true;
    if (m_draft.existing) {
        stored = m_annotations.updateNote(*m_draft.existing, m_draft.text);
    } else {
        const QString text = m_draft.text.trimmed();
        if (!text.isEmpty() && m_draft.range.length >= 1)
            stored = m_annotations.addNote(m_draft.target, m_draft.passageID, m_draft.range, m_draft.quote, text,
                                           m_draft.place);
    }
    showFailure(stored);
}

void NoteBox::deleteNote()
{
    if (m_closed || !m_draft.existing)
        return;
    showFailure(m_annotations.remove(*m_draft.existing));
}

void NoteBox::showFailure(bool stored)
{
    // A note the store could not keep stays here with its text, beside the reason.
    if (stored) {
        close();
        return;
    }
    m_error->setText(m_annotations.error());
    m_error->show();
}

void NoteBox::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Hidden with the focus inside, the box would hand it on along the tab
    // chain, to a note card that then shows a focus ring.
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && isAncestorOf(focused)) {
        if (m_origin && m_origin->isVisible() && m_origin->isEnabled())
            m_origin->setFocus(Qt::OtherFocusReason);
        else
            focused->clearFocus();
    }
    hide();
    Q_EMIT closed();
    deleteLater();
}

void NoteBox::place()
{
    const QWidget* area = parentWidget();
    if (!m_anchor) {
        const qreal x = storedReal(m_defaults, xKey);
        const qreal y = storedReal(m_defaults, yKey);
        setGeometry(noteBoxRect(area->width(), area->height(), x, y, m_drag, m_size).toRect());
        return;
    }
    const QRect inside = area->rect().adjusted(int(inset), int(inset), -int(inset), -int(inset));
    const QRect byWords = popupRect(*m_anchor, m_size.toSize(), inside, Qt::AlignHCenter);
    // A drag moves it from there, never out of the area: the same clamping
    // as a box placed from the stored position, from the area's bottom-left.
    const QPointF moved = m_moved + m_drag;
    const qreal x = byWords.left() + moved.x();
    const qreal y = area->height() - byWords.bottom() - 1 - moved.y();
    setGeometry(noteBoxRect(area->width(), area->height(), x, y, {}, m_size).toRect());
}

void NoteBox::dragMoved(QPointF translation)
{
    m_drag = translation;
    place();
}

void NoteBox::dragEnded(QPointF translation)
{
    m_drag = {};
    if (m_anchor) {
        // Moved from the words of this note only: the next opens by its own.
        m_moved += translation;
    } else {
        // Stored as dragged; only the shown position is kept inside the area.
        m_defaults.setValue(xKey, storedReal(m_defaults, xKey) + translation.x());
        m_defaults.setValue(yKey, storedReal(m_defaults, yKey) - translation.y());
    }
    place();
}

void NoteBox::followPalette()
{
    const QPalette& colours = palette();
    m_handle->setPixmap(Symbols::tinted(QStringLiteral("line.3.horizontal"), 16, TextStyles::secondaryColor(colours),
                                        devicePixelRatioF()));
    // The field's fill is a faint tint of the text, and the failure line a red
    // made for the appearance: both are the widgets' own colours, so they are
    // made again for each palette.
    QPalette editorPalette = m_editor->palette();
    QColor field = colours.color(QPalette::WindowText);
    field.setAlphaF(0.07);
    editorPalette.setColor(QPalette::Base, field);
    m_editor->setPalette(editorPalette);
    TextStyles::setTextColour(m_error, Tones::matnRed.resolve(colours));
}

void NoteBox::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followPalette();
}

bool NoteBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier) {
            save();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
               && !m_closed && watched->isWidgetType()) {
        // Escape closes the box wherever the focus is in the area it lies over:
        // the box itself, the text or any pane beside it.
        auto* receiver = static_cast<QWidget*>(watched);
        if (parentWidget() != nullptr && (receiver == parentWidget() || parentWidget()->isAncestorOf(receiver))) {
            close();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void NoteBox::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    m_editor->setFocus(Qt::OtherFocusReason);
}

void NoteBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxCornerRadius, boxCornerRadius);
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.setPen(QPen(separatorColour(palette()), 1));
    painter.drawPath(shape);
}
