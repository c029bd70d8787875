#pragma once

#include "views/ArabicLabel.h"

#include <QString>
#include <QTextEdit>

// Plain text of the chat (a question, an answer's paragraph, an error line, a
// citation's title) in as many lines as the width it is given needs: a word
// wider than that width breaks anywhere rather than widening the transcript,
// which has no sideways scroll bar. Never rich text, never a link. Each
// paragraph takes its direction from its own first strong letter.
//
// A label cannot do this: it breaks lines between words only, and asks its
// column for the width of its longest word.
class ChatText : public QTextEdit {
    Q_OBJECT
public:
    explicit ChatText(const QString& text, QWidget* parent = nullptr);

    // The text as given, whatever the document makes of its line separators.
    const QString& text() const { return m_text; }
    // Whether the mouse and keyboard may select it (the default).
    void setSelectable(bool selectable);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void measureLine();

    QString m_text;
    // The width of its longest line, as far as it asks for one.
    int m_lineWidth = 0;
    // Asked for the same widths many times over; each answer lays the text out.
    mutable HeightCache m_heights;
};
