#pragma once

#include <QTextDocument>
#include <QWidget>

class ReaderPreferences;

// The base book's title in the reading font at the matn size and line
// spacing, right to left, filling the width it is given; follows the
// preferences.
class FontPreview : public QWidget {
    Q_OBJECT
public:
    explicit FontPreview(const ReaderPreferences& preferences, QWidget* parent = nullptr);

    // What is drawn now: the text and its font.
    const QTextDocument& document() const { return m_document; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    const ReaderPreferences& m_preferences;
    QTextDocument m_document;
};
