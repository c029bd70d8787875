#pragma once

#include "library/LibraryRecords.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAction;
class QScrollArea;
class QVBoxLayout;
class ReadingTextView;
class StudyStore;

// One commentary unit shown as a page of its book: the work's title and
// printed place, the unit's whole text, and the matn passages linked to it,
// each opening the reader. The previous and next units of the same work (in
// the library's unit order, not printed pages) are turned to with two actions,
// which the screen's host shows in its header, and with the arrow keys.
//
// The window title is the work's title; the subtitle its "volume:page".
class BookPageView : public QWidget {
    Q_OBJECT
public:
    // `matn`: a passage text whose quoted wording is marked in the page text.
    // `onOpen`: called once a linked passage has been opened.
    BookPageView(StudyStore& store, BookHit hit, std::optional<QString> matn = std::nullopt,
                 std::function<void()> onOpen = {}, QWidget* parent = nullptr);
    ~BookPageView() override;

    // The page turned to, else the one the view was made with.
    const BookHit& shown() const { return m_current ? *m_current : m_hit; }
    QString subtitle() const;

    QAction* previousAction() const { return m_previousAction; }
    QAction* nextAction() const { return m_nextAction; }

    // What the last finished load brought: the linked passages in matn order
    // and the neighbours in the work.
    const QList<Passage>& passages() const { return m_passages; }
    const std::optional<Commentary>& previousUnit() const { return m_previous; }
    const std::optional<Commentary>& nextUnit() const { return m_next; }
    bool isTurning() const { return m_turning; }

    ReadingTextView* textView() const { return m_text; }
    QScrollArea* scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void subtitleChanged(const QString& subtitle);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads the shown page's passages and both neighbours; applied only while
    // it is the latest load and the page is still the one it started with.
    QCoro::Task<> load();
    // Shows the neighbour with its linked passages; a failure keeps the page.
    QCoro::Task<> turn(bool forward);
    QCoro::Task<> openPassage(Passage passage);

    void startLoad();
    void showPage();
    void showReference();
    void showText();
    void showPassages();
    void updateActions();

    StudyStore& m_store;
    BookHit m_hit;
    std::optional<QString> m_matn;
    std::function<void()> m_onOpen;

    QList<Passage> m_passages;
    std::optional<BookHit> m_current;
    std::optional<Commentary> m_previous;
    std::optional<Commentary> m_next;
    bool m_turning = false;
    bool m_started = false;
    // Every load takes a number; only the latest may apply its results.
    quint64 m_loadNumber = 0;

    QScrollArea* m_scroll;
    QVBoxLayout* m_referenceHolder;
    ReadingTextView* m_text;
    QWidget* m_links;
    QAction* m_previousAction;
    QAction* m_nextAction;
};
