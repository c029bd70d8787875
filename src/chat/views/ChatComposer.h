#pragma once

#include <QPlainTextEdit>

// The field a chat question is typed in: one line high at first, growing with
// its text to four lines and scrolling beyond. Return submits; Shift+Return
// starts a new line. Pasted text arrives as plain text.
class ChatComposer : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maximumLines = 4;

    explicit ChatComposer(QWidget* parent = nullptr);

    // The lines the field is high now, one to four.
    int visibleLines() const { return m_lines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitHeight();
    int heightFor(int lines) const;

    int m_lines = 1;
};
