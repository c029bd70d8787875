#include "views/ArabicLabel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QPainter>
#include <QTextLayout>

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

QStringList lines(const QString& text, const QFont& font, int width, int lineLimit)
{
    QStringList result;
    if (text.isEmpty())
        return result;
    width = qMax(1, width);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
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

int height(const QStringList& lines, const QFont& font)
{
    return int(lines.size()) * QFontMetrics(font).lineSpacing();
}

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
    updateGeometry();
    update();
}

QStringList ArabicLabel::visibleLines() const { return ArabicLines::lines(m_text, m_font, width(), m_lineLimit); }

int ArabicLabel::heightForWidth(int width) const
{
    return ArabicLines::height(ArabicLines::lines(m_text, m_font, width, m_lineLimit), m_font);
}

QSize ArabicLabel::sizeHint() const
{
    const int width = qMin(QFontMetrics(m_font).horizontalAdvance(m_text), 400);
    return {width, heightForWidth(width)};
}

QSize ArabicLabel::minimumSizeHint() const { return {0, QFontMetrics(m_font).lineSpacing()}; }

void ArabicLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    ArabicLines::draw(painter, rect(), visibleLines(), m_font);
}
