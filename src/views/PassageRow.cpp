/*
 * Measures and draws one passage row, its text above a caption line, for a standalone widget and
 * for a list delegate alike. Both hand a PassageRowContent and a width to PassageRowDrawing, which
 * keeps no state. Measuring and painting have to add up the same paddings, text height and caption
 * height, or rows would be clipped or gapped. The width used for measuring must therefore equal
 * the width later painted in.
 */
#include "views/PassageRow.h"

#include "settings/AppLanguage.h"
#include "views/ArabicLabel.h"
#include "views/RowKeys.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int passageTextSize = 21;
constexpr int rowPadding = 4;
constexpr int rowSpacing = 6;
constexpr int captionSpacing = 6;
constexpr int markSize = 14;

QFont captionFont() { return TextStyles::font(TextStyle::caption); }

// The line must hold both the text and the marks: a font line of 12 still gives 14, one of 18
// gives 18.
int captionHeight() { return qMax(QFontMetrics(captionFont()).lineSpacing(), markSize); }

QFont passageFont(const PassageRowContent& content) { return ArabicLines::font(content.font, passageTextSize); }

} // namespace

QString passagePlace(const Passage& passage, std::optional<qint64> total, const QLocale& numbers)
{
    // Only an absent total selects the page; a total of 0 is present and is still printed as a
    // count.
    if (!total)
        return L(QStringLiteral("p. %lld"), passage.page);
    return L(QStringLiteral("%@ of %@"), numbers.toString(passage.position), numbers.toString(*total));
}

namespace PassageRowDrawing {

QStringList textLines(const PassageRowContent& content, int width)
{
    return ArabicLines::lines(content.passage.text, passageFont(content), width, content.lineLimit);
}

int heightForWidth(const PassageRowContent& content, int width)
{
    const QFont font = passageFont(content);
    // Mirrors the vertical steps of paint(): a text 60 high over a caption 16 high gives 4 + 60 +
    // 6 + 16 + 4 = 90.
    return rowPadding + ArabicLines::height(ArabicLines::lineCount(content.passage.text, font, width, content.lineLimit), font) + rowSpacing
        + captionHeight() + rowPadding;
}

void paint(QPainter& painter, const QRect& rect, const PassageRowContent& content, const QPalette& palette,
           Qt::LayoutDirection direction, const QLocale& numbers)
{
    const QFont textFont = passageFont(content);
    const QStringList lines = textLines(content, rect.width());
    const int textHeight = ArabicLines::height(lines, textFont);
    // The painter may be shared with other rows of a list, so its pen and font are put back at the
    // end.
    painter.save();
    painter.setPen(palette.color(QPalette::Text));
    ArabicLines::draw(painter, QRect(rect.left(), rect.top() + rowPadding, rect.width(), textHeight), lines,
                      textFont);

    // The caption line, laid out left to right and mirrored for a right-to-left
    // interface.
    const QColor secondary = TextStyles::secondaryColor(palette);
    const QFont font = captionFont();
    const QFontMetrics metrics(font);
    const int height = captionHeight();
    const QRect line(rect.left(), rect.top() + rowPadding + textHeight + rowSpacing, rect.width(), height);
    // Lets the marks be made for the device's pixel density; a painter without a device counts as
    // 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // x runs from the left in either direction, and visualRect() mirrors each finished rectangle
    // within the line. In a line from 0 and 300 wide, a mark at 0 lands at 286 for right-to-left.
    int x = line.left();
    auto drawMark = [&](const QString& symbol, const QColor& colour) {
        const QRect place(x, line.top() + (height - markSize) / 2, markSize, markSize);
        painter.drawPixmap(QStyle::visualRect(direction, line, place),
                           Symbols::tinted(symbol, markSize, colour, ratio));
        // Each mark drawn moves the next item on by 20, so the place text starts 40 in after two
        // marks and at the edge after none.
        x += markSize + captionSpacing;
    };
    if (content.isCurrent)
        drawMark(QStringLiteral("book.fill"), palette.color(QPalette::Highlight));
    if (content.isSaved)
        drawMark(QStringLiteral("bookmark.fill"), secondary);

    painter.setFont(font);
    painter.setPen(secondary);
    const QString place = passagePlace(content.passage, content.total, numbers);
    const int placeWidth = metrics.horizontalAdvance(place);
    // The rectangle is already mirrored, so the alignment is absolute to keep Qt from flipping it
    // again; the text direction set next only orders the characters.
    QTextOption option(Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QStyle::visualRect(direction, line, QRect(x, line.top(), placeWidth, height)), place, option);
    x += placeWidth + captionSpacing;

    // The chapter is left out when the marks and the place have used up the line. QRect::right()
    // is the last pixel inside, hence the + 1: a line from 0 to 299 with x at 100 leaves 200.
    if (content.showChapter && x < line.right()) {
        const QRect rest(x, line.top(), line.right() - x + 1, height);
        const QString chapter = metrics.elidedText(content.passage.chapterTitle, Qt::ElideRight, rest.width());
        QTextOption trailing(Qt::AlignVCenter | (direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight)
                             | Qt::AlignAbsolute);
        trailing.setWrapMode(QTextOption::NoWrap);
        painter.drawText(QStyle::visualRect(direction, line, rest), chapter, trailing);
    }
    painter.restore();
}

} // namespace PassageRowDrawing

PassageRow::PassageRow(PassageRowContent content, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    // Read from m_content, as the parameter has been moved from. The row offers no way to replace
    // its content, so these texts are set just once.
    setAccessibleName(m_content.passage.text);
    QStringList description;
    if (m_content.isCurrent)
        description.append(L(QStringLiteral("Current place")));
    if (m_content.isSaved)
        description.append(L(QStringLiteral("Bookmarked")));
    description.append(passagePlace(m_content.passage, m_content.total));
    if (m_content.showChapter)
        description.append(m_content.passage.chapterTitle);
    setAccessibleDescription(description.join(QStringLiteral(", ")));
}

QStringList PassageRow::textLines() const { return PassageRowDrawing::textLines(m_content, width()); }

int PassageRow::heightForWidth(int width) const
{
    return m_heights.at(width, [this](int at) { return PassageRowDrawing::heightForWidth(m_content, at); });
}

// 300 is a nominal width; a layout asks heightForWidth() again for the width it really gives.
QSize PassageRow::sizeHint() const { return {300, heightForWidth(300)}; }

void PassageRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PassageRowDrawing::paint(painter, rect(), m_content, palette(), layoutDirection());
    paintFocusFrame(painter, *this);
}

void PassageRow::keyPressEvent(QKeyEvent* event)
{
    // Other keys go to the base class, which lets them travel on to the parent.
    if (isRowButtonKey(*event))
        Q_EMIT clicked();
    else
        QWidget::keyPressEvent(event);
}

void PassageRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the row does not count, so dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void PassageRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // With its text removed, the style's item drawing supplies the background and selection, and
    // the passage is painted over that afterwards.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    QPalette palette = option.palette;
    // The shared drawing knows nothing of selection, so a selected row is given a palette whose
    // text roles already hold the highlighted text colour.
    if (option.state & QStyle::State_Selected) {
        palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
        palette.setColor(QPalette::WindowText, option.palette.color(QPalette::HighlightedText));
    }
    // The 6 pixels taken off each side are the 12 that sizeHint() subtracts before measuring.
    const QRect content = option.rect.adjusted(6, 0, -6, 0);
    PassageRowDrawing::paint(*painter, content, index.data(ContentRole).value<PassageRowContent>(), palette,
                             option.direction);
}

QSize PassageRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    int width = option.rect.width();
    // The viewport's width is preferred to the option's rectangle, which views need not fill in
    // when asking for a size.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    // A floor for views not yet laid out: a viewport of 60 is treated as 100 and measured at 88,
    // while one of 400 is measured at 388.
    width = qMax(width, 100);
    return {width, PassageRowDrawing::heightForWidth(index.data(ContentRole).value<PassageRowContent>(), width - 12)};
}
