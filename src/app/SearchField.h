#pragma once

#include <QPlainTextEdit>

class StudyStore;

// The home screen's query field, bound to the store's query: plain text that
// grows from one to four lines as it wraps (a pasted passage included), and
// Return submits instead of breaking the line. The store's query is written
// on every edit and read back only when it differs from the text shown, so
// typing keeps its cursor.
class SearchField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maximumLines = 4;

    explicit SearchField(StudyStore& store, QWidget* parent = nullptr);

    // The lines the field is tall enough for now.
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
    void followStore();
    void alignToText();
    void fitHeight();
    int heightFor(int lines) const;

    StudyStore& m_store;
    int m_lines = 1;
};
