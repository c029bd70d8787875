#pragma once

#include <QString>
#include <QWidget>

// A surface drawn in the paper of a text ("matn" or a commentary id),
// resolved against the palette it is painted with, so it follows the
// appearance without being rebuilt.
class Paper : public QWidget {
    Q_OBJECT
public:
    explicit Paper(QString sourceID, QWidget* parent = nullptr);

    const QString& sourceID() const { return m_sourceID; }
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_sourceID;
};

// Holds one widget at most `maximumContentWidth` wide, centred in the width
// it is given, as tall as that width needs.
class CentredColumn : public QWidget {
    Q_OBJECT
public:
    explicit CentredColumn(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    void setMaximumContentWidth(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int contentWidth(int width) const;
    void place();

    QWidget* m_content;
    int m_maximum = QWIDGETSIZE_MAX;
};
