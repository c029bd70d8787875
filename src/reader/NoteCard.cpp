/*
 * Fills a note's card once, in the constructor, and paints the tint, bar and focus outline behind
 * its labels by hand. The note is not kept apart from its id, so a changed note needs a new card.
 * Mouse and keyboard both end in clicked(), which carries no id: a receiver that needs one asks
 * noteID().
 */
#include "reader/NoteCard.h"

#include "reader/Tone.h"
#include "settings/AppLanguage.h"
#include "state/TextClusters.h"
#include "views/ArabicLabel.h"
#include "views/Layouts.h"
#include "views/TextStyles.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int cardPadding = 8;
constexpr qreal cardCornerRadius = 8;
constexpr qreal fillOpacity = 0.14;
constexpr int barWidth = 2;
constexpr int barInset = 6;
} // namespace

NoteCard::NoteCard(const AnnotationMark& note, bool showQuote, const QString& fontName, QWidget* parent)
    : QFrame(parent), m_id(note.id)
{
    // Undoes the left-to-right the margin row is forced to.
    setLayoutDirection(QGuiApplication::layoutDirection());
    setToolTip(L(QStringLiteral("Edit Note…")));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The wrapped text takes more lines as the card narrows, so the layout has to ask for the
    // height at the width it gives.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(4);
    if (showQuote) {
        auto* quote = new ArabicLabel(boundedText(note.quote, shownQuoteCharacters, 4 * shownQuoteCharacters), 17,
                                      fontName, this);
        quote->setLineLimit(1);
        quote->setObjectName(QStringLiteral("quote"));
        TextStyles::apply(quote, TextStyle::callout, true);
        layout->addWidget(quote);
    }
    auto* text = new QLabel(boundedText(note.text, shownCharacters, 4 * shownCharacters), this);
    text->setObjectName(QStringLiteral("noteText"));
    // Left to its default, the label would guess the format and show a note that looks like HTML
    // as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignTop);
    alignByOwnDirection(text);
    // The whole card is the button.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    TextStyles::apply(text, TextStyle::callout);
    layout->addWidget(text);
}

void NoteCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = Tones::note.resolve(palette());
    QColor fill = colour;
    fill.setAlphaF(fillOpacity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cardCornerRadius, cardCornerRadius);
    painter.fillPath(shape, fill);
    const int x = isRightToLeft() ? 0 : width() - barWidth;
    // A card 200 wide and 40 tall has its bar at x = 198, or 0 from right to left, and 28 tall
    // from y = 6. Under 12 px of height the bar vanishes instead of getting a negative height.
    painter.fillRect(QRect(x, barInset, barWidth, std::max(0, height() - 2 * barInset)), colour);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        // The painter has a pen but no brush, so the path is only outlined and the tint stays as
        // it is.
        painter.drawPath(shape);
    }
}

void NoteCard::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag, which calls the click
    // off.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void NoteCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared before the place is tested, so a release outside the card also ends the
    // press.
    if (event->button() == Qt::LeftButton && std::exchange(m_pressed, false) && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

void NoteCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}
