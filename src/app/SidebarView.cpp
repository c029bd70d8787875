/*
 * Shows the store's searches, sessions, bookmarks and notes as one flat list and turns a click on
 * a row into a call on the store. A store signal leads through scheduleRebuild() to rebuild(),
 * which has sidebarSections() make the sections and hands them to the model. The delegate then
 * reads each entry through the model's roles, to measure it and to draw it. In the other
 * direction, activate() and contextMenu() look up the row behind an index and act on its record,
 * and the list changes only when the store signals back.
 */
#include "app/SidebarView.h"

#include "library/SorvikEdition.h"
#include "state/AnnotationStore.h"
#include "state/StudyStore.h"
#include "views/ArabicLabel.h"
#include "views/Layouts.h"
#include "views/RowKeys.h"
#include "views/PopupPlacement.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

constexpr int sidebarPadding = 8;
constexpr int iconSize = 16;
// Paint and sizeHint both build on these numbers, so a change to how a row is drawn has to be made
// in both.
constexpr int rowPadding = 5;

// Draws a header as a small secondary caption and a row as its symbol, its
// text on up to its line limit and, under it, its detail line.
class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Header entries take the short branch and return early. Both ways out restore the painter,
    // which the view goes on using for the next entries.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const bool rtl = option.direction == Qt::RightToLeft;
        const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
        const QRect area = option.rect.adjusted(sidebarPadding, 0, -sidebarPadding, 0);
        if (index.data(SidebarListModel::HeaderRole).toBool()) {
            QFont font = TextStyles::font(TextStyle::caption);
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            painter->setPen(TextStyles::secondaryColor(option.palette));
            // Pushes the caption towards the rows it heads. sizeHint allows 14 pixels beyond the
            // caption line: with a 15-pixel line the header is 29 high, and the text is centred in
            // the lower 19.
            const QRect text = area.adjusted(0, 10, 0, 0);
            painter->drawText(text, leading, QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight,
                                                                            text.width()));
            painter->restore();
            return;
        }

        // Only the row's panel is left to the style, as text and symbol are drawn below. The focus
        // state is dropped from this copy alone, so that the frame drawn from the untouched option
        // is the only one.
        QStyleOptionViewItem background = option;
        background.text.clear();
        background.icon = QIcon();
        background.state &= ~QStyle::State_HasFocus;
        option.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, option.widget);
        // The row Return opens.
        paintFocusFrame(*painter, option, option.widget);

        int textLeft = area.left();
        int textRight = area.right();
        const QString symbol = index.data(SidebarListModel::SymbolRole).toString();
        if (!symbol.isEmpty()) {
            // QRect::right() is the last pixel inside, hence the + 1. With an area from 8 to 231,
            // a right-to-left icon covers 216 to 231 and the text then ends at 209, which leaves a
            // gap of 6.
            const QRect iconRect(rtl ? area.right() - iconSize + 1 : area.left(), area.top() + rowPadding + 2,
                                 iconSize, iconSize);
            Symbols::icon(symbol).paint(painter, iconRect);
            (rtl ? textRight : textLeft) += rtl ? -(iconSize + 6) : iconSize + 6;
        }
        const QRect textArea(QPoint(textLeft, area.top() + rowPadding), QPoint(textRight, area.bottom() - rowPadding));
        const QFont font = option.font;
        // Broken at the width really left beside the symbol. For a row with a symbol this equals
        // the width sizeHint measured with, so the lines fit the height reserved for them.
        const QStringList lines = titleLines(index, font, textArea.width());
        painter->setFont(font);
        painter->setPen(option.palette.color(QPalette::Text));
        const int lineHeight = QFontMetrics(font).lineSpacing();
        // At the leading side of the interface, each line in its own direction: an
        // Arabic passage cut short in the English sidebar ends, with its "…", on the left.
        QTextOption lineOption(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // The title is already broken into lines; wrapping here would break a line again inside a
        // box one line high.
        lineOption.setWrapMode(QTextOption::NoWrap);
        int top = textArea.top();
        for (const QString& line : lines) {
            // Decided for each line, as one title may hold lines of both directions. AlignAbsolute
            // above keeps Qt from swapping left and right when the direction changes.
            lineOption.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            painter->drawText(QRectF(textArea.left(), top, textArea.width(), lineHeight), line, lineOption);
            top += lineHeight;
        }
        const QString detail = index.data(SidebarListModel::DetailRole).toString();
        if (!detail.isEmpty()) {
            const QFont caption = TextStyles::font(TextStyle::caption);
            painter->setFont(caption);
            painter->setPen(TextStyles::secondaryColor(option.palette));
            const int captionHeight = QFontMetrics(caption).lineSpacing();
            // Here top is already below the last title line, so the detail follows however many
            // lines were drawn. The gap of 2 is also counted in sizeHint.
            painter->drawText(QRect(textArea.left(), top + 2, textArea.width(), captionHeight), leading,
                              QFontMetrics(caption).elidedText(detail, Qt::ElideRight, textArea.width()));
        }
        painter->restore();
    }

    // Gives a width of 0 because a vertical list stretches its rows to the viewport; only the
    // height matters.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(SidebarListModel::HeaderRole).toBool())
            return {0, QFontMetrics(TextStyles::font(TextStyle::caption)).lineSpacing() + 14};
        // A widget given here must be a QListView, whose viewport tells how wide the row will be.
        const int width = option.widget != nullptr ? qobject_cast<const QListView*>(option.widget)->viewport()->width()
                                                   : 240;
        // Room for a symbol is taken off even when the row has none. A width of 240 leaves 240 -
        // 16 - 16 - 6 = 202 for the text.
        const int textWidth = width - 2 * sidebarPadding - iconSize - 6;
        // A one-line row needs no text laid out to know its height, which keeps
        // a long list of bookmarks quick to rebuild.
        const qsizetype lines = index.data(SidebarListModel::LineLimitRole).toInt() <= 1
            ? 1
            : titleLines(index, option.font, textWidth).size();
        int height = 2 * rowPadding + int(lines) * QFontMetrics(option.font).lineSpacing();
        if (!index.data(SidebarListModel::DetailRole).toString().isEmpty())
            height += 2 + QFontMetrics(TextStyles::font(TextStyle::caption)).lineSpacing();
        // The minimum is 16 + 10 + 4 = 30: an icon starting 7 pixels down then has 7 below it. One
        // 18-pixel line alone would give 28 and is raised to 30.
        return {0, qMax(height, iconSize + 2 * rowPadding + 4)};
    }

private:
    // Shared by paint and sizeHint, so that the lines counted and the lines drawn are broken by
    // the same rules.
    static QStringList titleLines(const QModelIndex& index, const QFont& font, int width)
    {
        const QString title = index.data().toString();
        const int limit = index.data(SidebarListModel::LineLimitRole).toInt();
        // A limit of 0 or less counts as one line. Line breaks in the title are folded into spaces
        // first, since the result has to stay on a single line.
        if (limit <= 1)
            return {QFontMetrics(font).elidedText(title.simplified(), Qt::ElideRight, qMax(1, width))};
        return ArabicLines::lines(title, font, width, limit);
    }
};

} // namespace

// Replaces the whole list. Indexes and row pointers obtained before the call must not be used
// after it.
void SidebarListModel::setSections(const QList<SidebarSection>& sections)
{
    beginResetModel();
    m_entries.clear();
    for (const SidebarSection& section : sections) {
        // An untitled section adds its rows without a header. An empty header text is what marks
        // an entry as a row, so an empty title must not be added as one.
        if (!section.title.isEmpty())
            m_entries.append({section.title, {}});
        for (const SidebarRow& row : section.rows)
            m_entries.append({QString(), row});
    }
    endResetModel();
}

// The pointer leads into m_entries and holds until the next setSections(). Copy the row if it is
// needed for longer.
const SidebarRow* SidebarListModel::row(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || !m_entries[index.row()].header.isEmpty())
        return nullptr;
    return &m_entries[index.row()].row;
}

int SidebarListModel::rowCount(const QModelIndex& parent) const
{
    // Entries have no children, so a valid parent has no rows under it.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SidebarListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry& entry = m_entries[index.row()];
    const bool header = !entry.header.isEmpty();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return header ? entry.header : entry.row.title;
    case Qt::AccessibleDescriptionRole:
    case DetailRole:
        return header ? QString() : entry.row.detail;
    case SymbolRole:
        return header ? QString() : entry.row.symbol;
    case LineLimitRole:
        // Lets sizeHint and titleLines treat any entry alike; the row kept in a header entry is
        // only a default one.
        return header ? 1 : entry.row.lineLimit;
    case HeaderRole:
        return header;
    default:
        return {};
    }
}

Qt::ItemFlags SidebarListModel::flags(const QModelIndex& index) const
{
    // A header is disabled, so the arrow keys pass over it. Rows are enabled but not selectable,
    // as the list shows no selection.
    if (row(index) == nullptr)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

// The store is kept by reference and must outlive the view.
SidebarView::SidebarView(StudyStore& store, std::function<void()> chosen, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_chosen(std::move(chosen))
    , m_title(new QLabel(L(SorvikEdition::current().name), this))
    , m_list(new QListView(this))
    , m_model(new SidebarListModel(this))
{
    setWindowTitle(m_title->text());
    m_title->setTextFormat(Qt::PlainText);
    TextStyles::apply(m_title, TextStyle::headline);
    m_title->setContentsMargins(sidebarPadding + 4, 12, sidebarPadding, 4);

    m_list->setModel(m_model);
    m_list->setItemDelegate(new SidebarDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the list is resized, because a title's line count, and so its
    // height, depends on the width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setBackgroundRole(QPalette::Window);
    m_list->setObjectName(QStringLiteral("sidebarList"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_list, 1);

    connect(m_list, &QListView::clicked, this, &SidebarView::activate);
    openRowsOnReturn(m_list, [this](const QModelIndex& index) { activate(index); });
    // The point is in viewport coordinates, which indexAt() expects and which the viewport has to
    // map to the screen.
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& point) {
        const SidebarRow* row = m_model->row(m_list->indexAt(point));
        if (row == nullptr)
            return;
        if (QMenu* menu = contextMenu(*row))
            popUpInsideWindow(menu, m_list, m_list->viewport()->mapToGlobal(point));
    });

    for (const auto changed : {&StudyStore::passageChanged, &StudyStore::recentSearchesChanged,
                               &StudyStore::sessionsChanged, &StudyStore::savedChanged})
        connect(&store, changed, this, &SidebarView::scheduleRebuild);
    connect(store.annotations(), &AnnotationStore::allChanged, this, &SidebarView::scheduleRebuild);
    // The first fill is direct, not queued, so the model has its entries when the constructor
    // returns.
    rebuild();
}

void SidebarView::rebuild()
{
    // Cleared before the work, so a change signalled while the list is being built queues another
    // rebuild.
    m_rebuildQueued = false;
    m_model->setSections(sidebarSections(m_store.passage(), m_store.recentSearches(), m_store.sessions(),
                                         m_store.saved(), m_store.annotations()->all(),
                                         QDateTime::currentDateTime()));
}

void SidebarView::scheduleRebuild()
{
    // Once for a burst of changes (opening a passage changes several lists),
    // and never under the click that caused them.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, &SidebarView::rebuild, Qt::QueuedConnection);
}

void SidebarView::activate(const QModelIndex& index)
{
    const SidebarRow* found = m_model->row(index);
    if (found == nullptr)
        return;
    // Copied because the pointer leads into the model's entries, which a rebuild would replace
    // while the store is being called.
    const SidebarRow row = *found;
    const auto chosen = m_chosen;
    const auto afterOpening = [chosen] {
        if (chosen)
            chosen();
    };
    // Kinds that open a passage return here and call afterOpening when the task finishes; given
    // this as context, QCoro drops the call if the view is gone. The others fall out of the switch
    // and call it at once. The record must hold the type that belongs to the kind, or std::get
    // throws.
    switch (row.kind) {
    case SidebarRow::Kind::search:
        m_store.setPath({});
        m_store.requestSearchFocus();
        break;
    case SidebarRow::Kind::continueReading:
        m_store.resume();
        break;
    case SidebarRow::Kind::recentSearch:
        m_store.rerun(std::get<RecentSearch>(row.record));
        break;
    case SidebarRow::Kind::session:
        QCoro::connect(m_store.open(std::get<ReadingSession>(row.record).lastPassageID), this, afterOpening);
        return;
    case SidebarRow::Kind::bookmark:
        QCoro::connect(m_store.open(std::get<Passage>(row.record)), this, afterOpening);
        return;
    case SidebarRow::Kind::annotation:
        QCoro::connect(m_store.open(std::get<Annotation>(row.record).passageID), this, afterOpening);
        return;
    }
    afterOpening();
}

// Returns null for kinds without actions. The actions hold copies of the record, since the list
// may be rebuilt while the menu is open.
QMenu* SidebarView::contextMenu(const SidebarRow& row)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](const QString& title, const QString& symbol, auto action) {
        QAction* item = menu->addAction(Symbols::icon(symbol), menuText(title));
        QObject::connect(item, &QAction::triggered, menu, action);
    };
    switch (row.kind) {
    case SidebarRow::Kind::recentSearch:
        add(L(QStringLiteral("Remove")), QStringLiteral("trash"),
            [this, search = std::get<RecentSearch>(row.record)] { m_store.forget(search); });
        break;
    case SidebarRow::Kind::session:
        add(L(QStringLiteral("Remove")), QStringLiteral("trash"),
            [this, session = std::get<ReadingSession>(row.record)] { m_store.forget(session); });
        break;
    case SidebarRow::Kind::bookmark:
        add(L(QStringLiteral("Remove Bookmark")), QStringLiteral("bookmark.slash"),
            [this, passage = std::get<Passage>(row.record)] {
                // The bookmark may have gone while the menu was open, and toggling it then would
                // add it again.
                if (m_store.savedIDs().contains(passage.id))
                    m_store.toggleSaved(passage);
            });
        break;
    case SidebarRow::Kind::annotation:
        add(L(QStringLiteral("Delete")), QStringLiteral("trash"),
            [this, annotation = std::get<Annotation>(row.record)] { remove(annotation); });
        break;
    default:
        // The menu was made before the kind was looked at, and one that is not shown would not
        // delete itself on closing.
        delete menu;
        return nullptr;
    }
    return menu;
}

void SidebarView::remove(const Annotation& annotation)
{
    // A deletion that was not saved would come back at the next launch: say so.
    if (!m_store.annotations()->remove(annotation.uuid))
        m_store.setError(m_store.annotations()->error());
}
