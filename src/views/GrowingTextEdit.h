#pragma once

#include <QPlainTextEdit>

// A plain-text field one line high at first that grows with its text, wrapped
// lines included, to four lines and scrolls beyond. Return submits instead of
// breaking the line; what is pasted or dropped arrives as plain text.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maximumLines = 4;

    // How the text runs. Each paragraph by its own script: an Arabic line
    // starts at the right in an English interface too. Or all of it by its
    // first strong letter, an empty field by the interface.
    enum class Direction { eachParagraph, wholeText };

    struct Options {
        // Shift+Return breaks the line; otherwise Return with any modifier submits.
        bool shiftReturnBreaksLine = false;
        Direction direction = Direction::eachParagraph;
    };

    explicit GrowingTextEdit(Options options, QWidget* parent = nullptr);

    // The lines the field is tall enough for now, one to four.
    int shownLines() const { return m_lines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void alignToText();
    void fitHeight();
    int heightFor(int lines) const;

    Options m_options;
    int m_lines = 1;
};
