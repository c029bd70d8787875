#pragma once

#include "reader/ReadingActionSink.h"
#include "state/Annotation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class MarginNotesLayout;
class NoteCard;
class ReadingTextView;
class StudyStore;
class QVBoxLayout;

// Which text an entry shows and how it is coloured.
struct EntryContent {
    QString text;
    double size = 23;
    // What the notes belong to: the passage for the matn, the unit for a commentary.
    AnnotationTarget target;
    std::optional<QString> matn;
    std::optional<QString> sourceID;
    bool isMatn = false;
    QStringList glossed;

    bool operator==(const EntryContent&) const = default;
};

// One annotatable text of the reader with its notes: a margin of note cards
// left of the text, each at the height its note begins, when the entry is wide
// enough; otherwise the cards, with their quotes, under the text. The margin
// stays on the left in either interface language. Its marks follow the notes
// store, and the text is rebuilt only when they change.
class EntryText : public QWidget {
    Q_OBJECT
public:
    static constexpr int marginWidth = 190;
    static constexpr int marginGap = 18;
    static constexpr int minimumWidthForMargin = 560;
    static constexpr int spacing = 10;

    EntryText(StudyStore& store, const EntryContent& content, QWidget* parent = nullptr);
    ~EntryText() override;

    void setContent(const EntryContent& content);
    const EntryContent& content() const { return m_content; }
    void setHighlighter(bool highlighter);
    // Receives the text's actions and the cards' requests to edit a note.
    void setActionHandler(QObject* context, ReadingActionSink::Handler handler);

    ReadingTextView* textView() const { return m_view; }
    const QList<AnnotationMark>& marks() const { return m_marks; }
    bool isMarginShown() const;
    QWidget* margin() const { return m_margin; }
    // The cards under the text, shown while the margin is not.
    QWidget* cardList() const { return m_list; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool showsMargin(int width) const;
    // The text's width in an entry of this width.
    int textWidthAt(int width) const;
    void refreshMarks();
    void applyInputs();
    void rebuildCards();
    void anchorsReported(const QHash<QUuid, qreal>& anchors);
    void placeChildren();

    StudyStore& m_store;
    EntryContent m_content;
    QList<AnnotationMark> m_marks;
    QList<AnnotationMark> m_notes;
    QHash<QUuid, qreal> m_anchors;
    ReadingActionSink m_onAction;
    ReadingTextView* m_view = nullptr;
    QWidget* m_margin = nullptr;
    MarginNotesLayout* m_marginLayout = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    // Nothing placed yet: the entry has had no width of its own.
    bool m_placeOnShow = false;
};
