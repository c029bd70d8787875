#pragma once

#include "state/InputBounds.h"

#include <QPlainTextEdit>

#include <optional>

// A plain-text field one line high at first that grows with its text, wrapped
// lines included, to four lines and scrolls beyond. Return submits instead of
// breaking the line; what is pasted or dropped arrives as plain text.
//
// A field with bounds keeps its text within them, however it changes: typed,
// pasted, dropped, undone or set. An edit that goes past them keeps what of
// its own text fits, and the rest of the text as it was; lastCut() tells what
// the last edit left out. A paste is cut before it is laid out.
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
        std::optional<InputBounds> bounds;
    };

    explicit GrowingTextEdit(Options options, QWidget* parent = nullptr);

    // The lines the field is tall enough for now, one to four.
    int shownLines() const { return m_lines; }
    // What the last change of the text left out; nothing once a change fits.
    InputCut lastCut() const { return m_cut; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitted();
    // The text changed, and is within the bounds (QPlainTextEdit::textChanged
    // may come first with an edit that goes past them).
    void boundedTextChanged();
    void lastCutChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void keepToBounds();
    void setLastCut(InputCut cut);
    void alignToText();
    void fitHeight();
    int heightFor(int lines) const;

    Options m_options;
    int m_lines = 1;
    // The text as last kept, which the next change is told apart from.
    QString m_kept;
    InputCut m_cut;
    // What a paste left out before it was inserted.
    std::optional<InputCut> m_pasteCut;
    bool m_keeping = false;
};
