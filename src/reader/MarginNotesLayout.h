#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

// Where the margin's cards go, top to bottom: each at its note's anchor (0 for
// a card without one) or, when the card above reaches further, 6 px under it.
QList<QRect> marginFrames(const QList<int>& heights, const QList<qreal>& anchors, int width);

// The note margin beside a reading text: card i at the height where note i
// begins in the text. The cards are measured again at every pass.
class MarginNotesLayout : public QLayout {
public:
    static constexpr int defaultWidth = 190;

    explicit MarginNotesLayout(QWidget* parent = nullptr);
    ~MarginNotesLayout() override;

    void setAnchors(const QList<qreal>& anchors);
    const QList<qreal>& anchors() const { return m_anchors; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QRect> frames(int width) const;

    QList<QLayoutItem*> m_items;
    QList<qreal> m_anchors;
};
