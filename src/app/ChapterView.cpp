/*
 * Shows one chapter's passages in a list and opens the one clicked or chosen by key. The first
 * show starts a coroutine that fetches the passages and hands them to the model; if the store's
 * open passage is in this chapter, a short timer then scrolls to it. The model keeps the passages
 * but reads the bookmark and open marks from the store, so a change there only needs a repaint.
 */
#include "app/ChapterView.h"

#include "library/LibraryError.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"
#include "state/WhileAlive.h"
#include "views/PassageRow.h"
#include "views/RowKeys.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

namespace {

// The pause before the open passage is brought into view, so the list has
// laid its rows out.
constexpr int centringDelayMs = 50;
constexpr int widest = 720;

} // namespace

ChapterPassagesModel::ChapterPassagesModel(StudyStore& store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    connect(&store, &StudyStore::passageChanged, this, &ChapterPassagesModel::marksChanged);
    connect(&store, &StudyStore::savedIDsChanged, this, &ChapterPassagesModel::marksChanged);
}

void ChapterPassagesModel::setPassages(const QList<Passage>& passages)
{
    beginResetModel();
    m_passages = passages;
    endResetModel();
}

int ChapterPassagesModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, and a passage has no children.
    return parent.isValid() ? 0 : int(m_passages.size());
}

QVariant ChapterPassagesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_passages.size())
        return {};
    const Passage& passage = m_passages[index.row()];
    switch (role) {
    case PassageRowDelegate::ContentRole: {
        PassageRowContent content;
        content.passage = passage;
        // The font and both marks are read at each request and never stored, so they cannot go
        // stale in the model.
        content.font = m_store.preferences()->configuration().fontName;
        content.showChapter = false;
        content.isSaved = m_store.savedIDs().contains(passage.id);
        content.isCurrent = m_store.passage() && m_store.passage()->id == passage.id;
        content.lineLimit = 4;
        return QVariant::fromValue(content);
    }
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return passage.text;
    default:
        return {};
    }
}

void ChapterPassagesModel::marksChanged()
{
    // An empty list has no last row: the range would end at index(-1), which is invalid.
    if (!m_passages.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_passages.size()) - 1), {PassageRowDelegate::ContentRole});
}

ChapterView::ChapterView(StudyStore& store, Chapter chapter, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_chapter(std::move(chapter))
    , m_list(new QListView(this))
    , m_model(new ChapterPassagesModel(store, this))
    , m_centring(new QTimer(this))
{
    setWindowTitle(m_chapter.title);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    m_list->setModel(m_model);
    m_list->setItemDelegate(new PassageRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    // Lays the rows out again when the list is resized.
    m_list->setResizeMode(QListView::Adjust);
    // Rows are as tall as their text wraps. Without word wrap the list lays its
    // rows out again only when its height changes, so a width change (the
    // scroll bar appearing, the sidebar's divider) left rows at the old
    // heights, drawn over each other.
    m_list->setWordWrap(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMaximumWidth(widest);
    m_list->setObjectName(QStringLiteral("chapterPassages"));
    m_centring->setSingleShot(true);
    m_centring->setInterval(centringDelayMs);
    connect(m_centring, &QTimer::timeout, this, &ChapterView::centreOpenPassage);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Centred: the sides take whatever the list, at its widest, leaves.
    layout->addStretch(0);
    // The list alone has a stretch factor, so it takes the width first; only beyond its maximum of
    // 720 do the sides grow. At 1000 wide, each side gets 140.
    layout->addWidget(m_list, 1);
    layout->addStretch(0);

    const auto open = [this](const QModelIndex& index) {
        // The row is checked against the passages held now, before it is used to index them.
        if (index.isValid() && index.row() < m_model->passages().size())
            m_store.open(m_model->passages()[index.row()]);
    };
    connect(m_list, &QListView::clicked, this, open);
    openRowsOnReturn(m_list, open);
}

void ChapterView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored, and
    // is no reason to load.
    if (!event->spontaneous())
        load();
}

QCoro::Task<> ChapterView::load()
{
    // Back from the reader: the list is kept as it was, scroll position too.
    if (!m_model->passages().isEmpty() || m_loading)
        co_return;
    const StudyStore::Repository library = m_store.repository();
    if (library) {
        // Stops a second fetch when the screen is hidden and shown again while the first is still
        // running. A chapter that came back empty or failed is fetched again at the next show.
        m_loading = true;
        // After the wait this object may be gone, so the cancelled branch asks this pointer before
        // any member is touched.
        const QPointer<ChapterView> alive(this);
        try {
            const QList<Passage> passages = co_await whileAlive(*this, library->passages(m_chapter.id));
            m_model->setPassages(passages);
        } catch (const LibraryError& failure) {
            m_store.setError(failure.description());
        } catch (const CancelledError&) {
            if (!alive)
                co_return; // the screen closed during the call
        }
        // Reached after success, after a library error, and after a cancellation that left the
        // screen alive, so a later show can try again.
        m_loading = false;
    }
    // Runs only when a load was attempted; returning to a filled list leaves the scroll position
    // alone.
    if (m_store.passage() && m_store.passage()->chapterID == m_chapter.id) {
        m_centring->start();
    }
}

bool ChapterView::centringPending() const { return m_centring->isActive(); }

void ChapterView::centreOpenPassage()
{
    // The open passage may have changed or closed during the timer's pause, so it is read again.
    // If no row has its id, the list does not move.
    if (!m_store.passage())
        return;
    const QList<Passage>& passages = m_model->passages();
    for (qsizetype row = 0; row < passages.size(); ++row) {
        if (passages[row].id == m_store.passage()->id) {
            m_list->scrollTo(m_model->index(int(row)), QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}
