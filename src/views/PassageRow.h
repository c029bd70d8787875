#pragma once

#include "library/LibraryRecords.h"
#include "views/ArabicLabel.h"

#include <QLocale>
#include <QMetaType>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

// What one row of a matn passage shows; every field is the caller's.
struct PassageRowContent {
    Passage passage;
    QString font;
    bool showChapter = false;
    // Present: the caption counts the passage's position against it; absent:
    // the caption gives the printed page.
    std::optional<qint64> total;
    bool isSaved = false;
    bool isCurrent = false;
    int lineLimit = 0;

    bool operator==(const PassageRowContent&) const = default;
};
Q_DECLARE_METATYPE(PassageRowContent)

// The place text of the caption line: "p. 37", or "12 of 6,236" with both
// numbers grouped in the given (as a rule the system's) number format.
QString passagePlace(const Passage& passage, std::optional<qint64> total, const QLocale& numbers = QLocale::system());

// The passage's text (right to left, up to the line limit) over a caption line
// of the current-place and bookmark marks, the place and, at the trailing end,
// the chapter title. Drawn by one piece of code for the row widget and the
// list delegate, so a list and a single row look the same.
namespace PassageRowDrawing {
int heightForWidth(const PassageRowContent& content, int width);
QStringList textLines(const PassageRowContent& content, int width);
void paint(QPainter& painter, const QRect& rect, const PassageRowContent& content, const QPalette& palette,
           Qt::LayoutDirection direction, const QLocale& numbers = QLocale::system());
} // namespace PassageRowDrawing

// The row as a widget. Only a label: the caller decides what a click does,
// and a click anywhere in it (blank space too) reaches the caller, as do
// Return, Enter and Space while it has the focus.
class PassageRow : public QWidget {
    Q_OBJECT
public:
    explicit PassageRow(PassageRowContent content, QWidget* parent = nullptr);

    const PassageRowContent& content() const { return m_content; }
    // The passage text's lines as drawn at the current width.
    QStringList textLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PassageRowContent m_content;
    // A layout asks the same widths many times over; the text is laid out once per width.
    mutable HeightCache m_heights;
};

// The row in a list: the model gives each item's content under ContentRole.
class PassageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int ContentRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
