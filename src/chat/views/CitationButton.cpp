/*
 * Puts an icon label and a wrapping text label in one row and lets that row's layout answer the
 * size questions, so the button is as tall as its text needs at a given width. The button paints
 * just its hover panel and focus frame; the labels, being children, draw on top. Hover changes
 * lead to a repaint and palette changes to a new icon.
 */
#include "chat/views/CitationButton.h"

#include "chat/views/ChatText.h"
#include "views/Layouts.h"
#include "views/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionFocusRect>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

constexpr int symbolSize = 14;
constexpr int citationPadding = 3;

} // namespace

CitationButton::CitationButton(const QString& citation, TextStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , m_citation(citation)
{
    // Tab reaches the button, but a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    // Asks Qt for the hover events that event() turns into repaints.
    setAttribute(Qt::WA_Hover);
    // The button's own text is never set, so assistive tools need the name given here.
    setAccessibleName(citation);
    // The title's own direction: an Arabic title reads from the right, with
    // the symbol at its start.
    setLayoutDirection(citation.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(citationPadding, citationPadding, citationPadding, citationPadding);
    row->setSpacing(4);
    m_icon = new QLabel(this);
    m_icon->setTextFormat(Qt::PlainText);
    m_icon->setTextInteractionFlags(Qt::NoTextInteraction);
    m_icon->setFixedSize(symbolSize, symbolSize);
    m_text = new ChatText(citation, this);
    m_text->setSelectable(false);
    m_text->setFont(TextStyles::font(style));
    // Otherwise a press on the words or the symbol would go to the label and not to the button.
    for (QWidget* part : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_text)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Kept at the top, the symbol stays beside the first line when the title wraps.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    updateIcon();
}

QSize CitationButton::sizeHint() const
{
    // The whole title on one line: placed at its block's side, the button is
    // given that width or all there is, and wraps to the height for it.
    const QMargins margins = layout()->contentsMargins();
    // A title 200 pixels wide gives 3 + 14 + 4 + 200 + 1 + 3 = 225.
    const int width = margins.left() + symbolSize + layout()->spacing()
        + m_text->fontMetrics().horizontalAdvance(m_citation) + 1 + margins.right();
    return {width, heightForWidth(width)};
}

QSize CitationButton::minimumSizeHint() const { return layout()->minimumSize(); }

bool CitationButton::hasHeightForWidth() const { return true; }

int CitationButton::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void CitationButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    // Drawn as an auto-raised tool button: a panel only under the pointer or pressed.
    if (isDown() || underMouse()) {
        QStyleOptionToolButton option;
        option.initFrom(this);
        option.state |= QStyle::State_AutoRaise | (isDown() ? QStyle::State_Sunken : QStyle::State_Raised);
        painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void CitationButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
}

bool CitationButton::event(QEvent* event)
{
    // paintEvent() asks underMouse(), so the panel appears or goes only with a repaint.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

void CitationButton::updateIcon()
{
    // Rendered for the screen's pixel ratio, so the symbol stays sharp on dense displays.
    m_icon->setPixmap(Symbols::icon(QStringLiteral("book.closed")).pixmap(QSize(symbolSize, symbolSize), devicePixelRatioF()));
}
