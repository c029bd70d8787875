#include "views/ArabicLabel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <utility>

namespace {

// Every passage row asks for its font as it is measured and as it is painted.
// Whether a family is installed is a font-database query (fontconfig
// underneath) that cost more than the row's own layout, and a fresh font must
// find its engine again; so the fonts are kept by family and size until the
// installed fonts (an imported font) or the application's font change.
class FontCache {
public:
    QFont font(const QString& family, int pixelSize)
    {
        watchFontDatabase();
        const QFont base = QApplication::font();
        if (base != m_base) {
            m_fonts.clear();
            m_base = base;
        }
        const Key key{family, pixelSize};
        if (const auto found = m_fonts.constFind(key); found != m_fonts.cend())
            return *found;
        QFont result = base;
        if (QFontDatabase::hasFamily(family))
            result.setFamilies({family});
        result.setPixelSize(pixelSize);
        if (m_fonts.size() >= maximumFonts)
            m_fonts.clear();
        m_fonts.insert(key, result);
        return result;
    }

private:
    using Key = std::pair<QString, int>;
    static constexpr qsizetype maximumFonts = 64;

    void watchFontDatabase()
    {
        if (m_watched == qGuiApp)
            return;
        m_fonts.clear();
        m_watched = qGuiApp;
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [this] { m_fonts.clear(); });
    }

    QPointer<QGuiApplication> m_watched;
    QFont m_base;
    QHash<Key, QFont> m_fonts;
};

} // namespace

namespace ArabicLines {

QFont font(const QString& family, qreal pixelSize)
{
    // Widgets live on the main thread only, and so does this cache.
    static FontCache cache;
    return cache.font(family, qMax(1, qRound(pixelSize)));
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

QSize preferredSize(const QString& text, const QFont& font, int widest, int lineLimit)
{
    if (text.isEmpty())
        return {0, 0};
    widest = qMax(1, widest);
    QTextLayout layout(text, font);
    wrapRightToLeft(layout);
    layout.beginLayout();
    int count = 0;
    int width = widest;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widest);
        if (++count == 1 && line.textStart() + line.textLength() >= text.size())
            width = qMin(widest, qCeil(line.naturalTextWidth()));
        if (lineLimit > 0 && count == lineLimit)
            break;
    }
    layout.endLayout();
    return {width, height(count, font)};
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
    m_preferred = QSize();
    m_linesWidth = -1;
    updateGeometry();
    update();
}

const QStringList& ArabicLabel::linesAt(int width) const
{
    if (m_linesWidth != width) {
        m_lines = ArabicLines::lines(m_text, m_font, width, m_lineLimit);
        m_linesWidth = width;
    }
    return m_lines;
}

QStringList ArabicLabel::visibleLines() const { return linesAt(width()); }

int ArabicLabel::heightForWidth(int width) const
{
    // The lines themselves, kept: the width a layout asks about is nearly
    // always the one the label is then given and drawn at.
    return m_heights.at(width, [this](int at) { return ArabicLines::height(linesAt(at), m_font); });
}

QSize ArabicLabel::sizeHint() const
{
    // Its own layout rather than heightForWidth(): a layout asks the hint of
    // every row, and the hint's width is seldom one the row is given.
    if (!m_preferred.isValid()) {
        m_preferred = ArabicLines::preferredSize(m_text, m_font, 400, m_lineLimit);
        // A layout then asks the height at that width.
        m_heights.at(m_preferred.width(), [this](int) { return m_preferred.height(); });
    }
    return m_preferred;
}

QSize ArabicLabel::minimumSizeHint() const { return {0, QFontMetrics(m_font).lineSpacing()}; }

void ArabicLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    ArabicLines::draw(painter, rect(), visibleLines(), m_font);
}
