#include "views/ArabicLabel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace ArabicLines {

QFont font(const QString& family, qreal pixelSize)
{
    QFont result = QApplication::font();
    if (QFontDatabase::hasFamily(family))
        result.setFamilies({family});
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    return result;
}

namespace {

// Right to left, broken at word boundaries (anywhere in a word too long for a line).
void wrapRightToLeft(QTextLayout& layout)
{
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
}

} // namespace

QStringList lines(const QString& text, const QFont& font, int width, int lineLimit)
{
    QStringList result;
    if (text.isEmpty())
        return result;
    width = qMax(1, width);
    QTextLayout layout(text, font);
    wrapRightToLeft(layout);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lineLimit > 0 && result.size() == lineLimit - 1) {
            // The last line allowed: whatever is left, cut to fit.
            const QString rest = text.mid(line.textStart()).simplified();
            result.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        result.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

int lineCount(const QString& text, const QFont& font, int width, int lineLimit)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, font);
    wrapRightToLeft(layout);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        ++count;
        if (lineLimit > 0 && count == lineLimit)
            break;
    }
    layout.endLayout();
    return count;
}

int height(const QStringList& lines, const QFont& font) { return height(int(lines.size()), font); }

int height(int lineCount, const QFont& font) { return lineCount * QFontMetrics(font).lineSpacing(); }

void draw(QPainter& painter, const QRect& rect, const QStringList& lines, const QFont& font)
{
    painter.save();
    painter.setFont(font);
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    const int lineHeight = QFontMetrics(font).lineSpacing();
    int top = rect.top();
    for (const QString& line : lines) {
        painter.drawText(QRectF(rect.left(), top, rect.width(), lineHeight), line, option);
        top += lineHeight;
    }
    painter.restore();
}

} // namespace ArabicLines

ArabicLabel::ArabicLabel(const QString& text, qreal size, const QString& font, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(ArabicLines::font(font, size))
{
    setLayoutDirection(Qt::RightToLeft);
    setFont(m_font);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void ArabicLabel::setLineLimit(int lineLimit)
{
    m_lineLimit = qMax(0, lineLimit);
    m_heights.clear();
    updateGeometry();
    update();
}

QStringList ArabicLabel::visibleLines() const { return ArabicLines::lines(m_text, m_font, width(), m_lineLimit); }

int ArabicLabel::heightForWidth(int width) const
{
    return m_heights.at(width, [this](int at) {
        return ArabicLines::height(ArabicLines::lineCount(m_text, m_font, at, m_lineLimit), m_font);
    });
}

QSize ArabicLabel::sizeHint() const
{
    if (m_naturalWidth < 0)
        m_naturalWidth = qMin(QFontMetrics(m_font).horizontalAdvance(m_text), 400);
    return {m_naturalWidth, heightForWidth(m_naturalWidth)};
}

QSize ArabicLabel::minimumSizeHint() const { return {0, QFontMetrics(m_font).lineSpacing()}; }

void ArabicLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    ArabicLines::draw(painter, rect(), visibleLines(), m_font);
}
