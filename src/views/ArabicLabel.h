#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <utility>

class QPainter;

// Right-to-left lines of Arabic text, shared by the label and the painted
// passage rows of a list.
namespace ArabicLines {

// The reading font: the family when the process has it, else the
// application's font, at the pixel size.
QFont font(const QString& family, qreal pixelSize);

// The text broken into lines of at most width pixels; with a line limit above
// zero, at most that many, the last one cut with an ellipsis when text is left.
QStringList lines(const QString& text, const QFont& font, int width, int lineLimit);

// How many lines lines() gives, without cutting the last one (for heights).
int lineCount(const QString& text, const QFont& font, int width, int lineLimit);

// The text's width on one line, at most widest, and the height of its lines
// at that width, from one layout of the text (each layout shapes it anew).
QSize preferredSize(const QString& text, const QFont& font, int widest, int lineLimit);

// The height of those lines, or of that many lines.
int height(const QStringList& lines, const QFont& font);
int height(int lineCount, const QFont& font);

// Draws the lines right-aligned in the rectangle, right to left.
void draw(QPainter& painter, const QRect& rect, const QStringList& lines, const QFont& font);

} // namespace ArabicLines

// The heights of a widget's content at the last three widths asked for: a
// layout asks the same widths many times over (its hint's width, and two
// while a scroll bar comes and goes), and each answer lays the text out.
class HeightCache {
public:
    template <typename Measure>
    int at(int width, Measure measure)
    {
        for (const auto& [known, height] : m_entries)
            if (known == width)
                return height;
        m_entries[m_next] = {width, measure(width)};
        const int height = m_entries[m_next].second;
        m_next = (m_next + 1) % int(m_entries.size());
        return height;
    }
    void clear() { m_entries.fill({-1, 0}); }

private:
    std::array<std::pair<int, int>, 3> m_entries{{{-1, 0}, {-1, 0}, {-1, 0}}};
    int m_next = 0;
};

// Arabic text set in the reading font, right to left whatever the interface
// language: the label takes the full width offered and its lines sit at the
// right edge. Shown verbatim (never rich text, never looked up).
class ArabicLabel : public QWidget {
    Q_OBJECT
public:
    // Without a line limit it shows as many lines as the text needs.
    ArabicLabel(const QString& text, qreal size, const QString& font, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setLineLimit(int lineLimit);
    int lineLimit() const { return m_lineLimit; }
    // The lines as drawn at the current width.
    QStringList visibleLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lines at that width, laid out only when the width is not the last one.
    const QStringList& linesAt(int width) const;

    QString m_text;
    QFont m_font;
    int m_lineLimit = 0;
    // A layout asks the same widths many times over; the text is laid out once per width.
    mutable HeightCache m_heights;
    mutable QSize m_preferred;
    // The lines at the last width measured or drawn, kept for the repaints
    // of a scrolling list.
    mutable QStringList m_lines;
    mutable int m_linesWidth = -1;
};
