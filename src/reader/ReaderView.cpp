#include "reader/ReaderView.h"

#include "reader/ActivePanel.h"
#include "reader/CommentaryPane.h"
#include "reader/FocusedUnitScroller.h"
#include "reader/MatnBlock.h"
#include "reader/NoteAnchor.h"
#include "reader/NoteBox.h"
#include "reader/PaneHeader.h"
#include "reader/PaneScrollBar.h"
#include "reader/PaneSplit.h"
#include "reader/Paper.h"
#include "reader/PaperGutter.h"
#include "reader/ReaderArrowKeys.h"
#include "reader/ReaderState.h"
#include "reader/ReaderToolBar.h"
#include "reader/ReadingActionDispatcher.h"
#include "reader/ReadingPositionTracker.h"
#include "reader/SourcePicker.h"
#include "reader/Tone.h"
#include "chat/StudyChatStore.h"
#include "state/AnnotationStore.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"
#include "views/ArabicLabel.h"
#include "views/InterfaceLanguage.h"
#include "views/Layouts.h"
#include "views/TextStyles.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The panes never get less than this share of the reading area's height,
// the chat panel's included, and the matn block never less than this share of
// what the panel leaves: past them the matn block scrolls.
constexpr double paneShare = 1.0 / 3.0;
// The matn lines that stay in sight beside the expanded chat panel, and the
// commentary lines under each pane's header: the passage asked about must
// still be read while the question is typed.
constexpr int matnLinesKept = 2;
constexpr int paneLinesKept = 3;
// A unit row's padding above its header and the gap under it.
constexpr int rowTop = 20 + 12;

} // namespace

QString positionLabel(const Passage& passage, const std::optional<LibraryStatistics>& statistics,
                      const QLocale& numbers)
{
    if (!statistics)
        return numbers.toString(passage.position);
    return L(QStringLiteral("%@ of %@"), numbers.toString(passage.position), numbers.toString(statistics->passages));
}

ReaderView::ReaderView(StudyStore& store, Defaults& defaults, ReaderFactories factories, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_defaults(defaults)
    , m_factories(std::move(factories))
    , m_state(std::make_unique<ReaderState>(store))
    , m_dispatcher(std::make_unique<ReadingActionDispatcher>(store, *m_state))
    , m_toolBar(new ReaderToolBar(store, *m_state))
{
    setObjectName(QStringLiteral("reader"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(200);
    m_layout->addWidget(m_progress, 0, Qt::AlignCenter);

    m_reading = new QWidget(this);
    m_reading->setObjectName(QStringLiteral("readingArea"));
    m_readingLayout = new QVBoxLayout(m_reading);
    m_readingLayout->setContentsMargins(0, 0, 0, 0);
    m_readingLayout->setSpacing(0);
    m_errorLine = plainTextLabel(QString(), m_reading);
    m_errorLine->setObjectName(QStringLiteral("notesError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setContentsMargins(16, 6, 16, 6);
    m_readingLayout->addWidget(m_errorLine);
    if (m_factories.chatPanel) {
        m_chat = m_factories.chatPanel(store, m_reading);
        if (m_chat.widget)
            m_readingLayout->addWidget(m_chat.widget);
    }
    m_layout->addWidget(m_reading, 1);
    // A chat panel whose whole height changed asks its area for a new layout.
    m_reading->installEventFilter(this);

    installReaderArrowKeys(this, store);

    connect(&store, &StudyStore::passageChanged, this, &ReaderView::passageChanged);
    connect(m_state.get(), &ReaderState::panesChanged, this, &ReaderView::rebuild);
    connect(m_state.get(), &ReaderState::selectedWordChanged, this, &ReaderView::followWord);
    connect(m_state.get(), &ReaderState::noteDraftChanged, this, &ReaderView::followDraft);
    connect(store.annotations(), &AnnotationStore::errorChanged, this, &ReaderView::followError);
    followError();
    passageChanged();
}

ReaderView::~ReaderView()
{
    // The main window holds the toolbar while the reader is on top.
    delete m_toolBar.data();
    // The chat panel and the panes go before the state they read.
    delete m_reading;
}

QToolBar* ReaderView::toolBar() const { return m_toolBar.data(); }

ReaderToolBar* ReaderView::readerToolBar() const { return m_toolBar.data(); }

MatnBlock* ReaderView::matnBlock() const { return m_matn.data(); }

QScrollArea* ReaderView::matnArea() const { return m_matnArea.data(); }

PaneSplit* ReaderView::split() const { return m_split.data(); }

QScrollArea* ReaderView::column() const { return m_column.data(); }

QDialog* ReaderView::wordSheet() const { return m_sheet.data(); }

NoteBox* ReaderView::noteBox() const { return m_noteBox.data(); }

QList<QScrollArea*> ReaderView::paneAreas() const
{
    QList<QScrollArea*> areas;
    for (const QPointer<QScrollArea>& area : m_paneAreas)
        if (area)
            areas.append(area);
    return areas;
}

QString ReaderView::subtitle() const
{
    const std::optional<Passage> passage = m_store.passage();
    return passage ? positionLabel(*passage, m_store.statistics()) : QString();
}

void ReaderView::passageChanged()
{
    const std::optional<Passage> passage = m_store.passage();
    m_progress->setVisible(!passage);
    m_reading->setVisible(passage.has_value());
    setWindowTitle(passage ? passage->chapterTitle : QString());
    if (!passage) {
        m_shownPassage.reset();
        return;
    }
    if (!m_body) {
        rebuild();
        return;
    }
    if (m_matn)
        m_matn->setPassage(*passage);
    if (m_shownPassage != passage->id) {
        m_shownPassage = passage->id;
        QList<QScrollArea*> areas = paneAreas();
        areas << m_column << m_matnArea;
        for (QScrollArea* area : areas)
            if (area)
                area->verticalScrollBar()->setValue(0);
    }
}

void ReaderView::rebuild()
{
    const std::optional<Passage> passage = m_store.passage();
    // Built at the width the reader is laid out at, once it has one.
    if (!passage || (!testAttribute(Qt::WA_Resized) && !isVisible()))
        return;
    if (m_body) {
        m_readingLayout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_paneAreas.clear();
    const QStringList panes = m_state->panes();
    m_body = m_wide ? makeWide(panes) : makeColumn(panes.constFirst());
    m_readingLayout->insertWidget(1, m_body, 1);
    m_shownPassage = passage->id;
    m_matn->setPassage(*passage);
    m_matn->setMaximumContentWidth(m_wide && panes.size() == 1 ? maximumColumnWidth : QWIDGETSIZE_MAX);
    followChat();
}

QScrollArea* ReaderView::makeScrollArea()
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // A bar that came and went would change every row's width.
    area->setVerticalScrollBar(new PaneScrollBar);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The paper behind shows through.
    area->viewport()->setAutoFillBackground(false);
    return area;
}

QWidget* ReaderView::makeWide(const QStringList& panes)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("sideBySide"));
    m_matn = new MatnBlock(m_store, *m_state, *m_dispatcher);
    // The matn's paper reaches under the place of its scroll bar, which is
    // kept whether or not a long matn scrolls: a bar that came with a long
    // passage would lay the whole matn out again, narrower.
    m_matnPaper = new Paper(QStringLiteral("matn"), body);
    m_matnArea = new QScrollArea(m_matnPaper);
    m_matnArea->setObjectName(QStringLiteral("matnArea"));
    m_matnArea->setWidgetResizable(true);
    m_matnArea->setFrameShape(QFrame::NoFrame);
    m_matnArea->setVerticalScrollBar(new PaneScrollBar);
    m_matnArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_matnArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_matnArea->setWidget(m_matn);
    auto* paper = new QVBoxLayout(m_matnPaper);
    paper->setContentsMargins(0, 0, 0, 0);
    paper->addWidget(m_matnArea);
    // Its active bar across the full width, staying at the top while a long matn scrolls.
    new ActivePanel(m_matnPaper, m_store, QStringLiteral("matn"));
    m_matnArea->viewport()->installEventFilter(this);
    m_wideDivider = horizontalDivider(body);
    m_split = new PaneSplit(m_defaults, panes, [this](const QString& pane) { return makePane(pane); }, body);
    m_column = nullptr;
    m_picker = nullptr;
    m_pickerSlot = nullptr;
    body->installEventFilter(this);
    return body;
}

QWidget* ReaderView::makePane(const QString& pane)
{
    auto* paper = new Paper(pane);
    paper->setObjectName(QStringLiteral("pane-") + pane);
    auto* stack = new QVBoxLayout(paper);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new PaneHeader(m_store, *m_state, pane));
    stack->addWidget(horizontalDivider());
    QScrollArea* area = makeScrollArea();
    area->setObjectName(QStringLiteral("paneArea-") + pane);
    auto* column = new CentredColumn(new CommentaryPane(m_store, *m_state, pane));
    column->setMaximumContentWidth(maximumColumnWidth);
    area->setWidget(column);
    // After setWidget, which makes it opaque: the pane's paper shows through.
    column->setAutoFillBackground(false);
    new ReadingPositionTracker(area, pane, m_store);
    new FocusedUnitScroller(area, pane, m_store, FocusedUnitScroller::Placement::top);
    stack->addWidget(area, 1);
    new ActivePanel(paper, m_store, pane);
    m_paneAreas.append(area);
    return paper;
}

QWidget* ReaderView::makeColumn(const QString& pane)
{
    m_matnArea = nullptr;
    m_matnPaper = nullptr;
    m_wideDivider = nullptr;
    m_split = nullptr;
    QScrollArea* area = makeScrollArea();
    area->setObjectName(QStringLiteral("column"));
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_matn = new MatnBlock(m_store, *m_state, *m_dispatcher);
    new ActivePanel(m_matn, m_store, QStringLiteral("matn"));
    stack->addWidget(m_matn);
    // The picker itself lies over the column, pinned to its top once its
    // place has scrolled past; the slot keeps that place in the column.
    m_pickerSlot = new QWidget;
    m_pickerSlot->setObjectName(QStringLiteral("pickerSlot"));
    stack->addWidget(m_pickerSlot);
    auto* paper = new Paper(pane);
    paper->setObjectName(QStringLiteral("pane-") + pane);
    auto* section = new QVBoxLayout(paper);
    section->setContentsMargins(0, 0, 0, 0);
    section->addWidget(new CommentaryPane(m_store, *m_state, pane));
    section->addStretch();
    new ActivePanel(paper, m_store, pane);
    stack->addWidget(paper, 1);
    area->setWidget(content);

    m_picker = new SourcePicker(m_store, *m_state);
    m_picker->setParent(area->viewport());
    m_picker->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    content->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReaderView::placePicker);
    m_picker->show();

    new ReadingPositionTracker(area, pane, m_store);
    new FocusedUnitScroller(area, pane, m_store, FocusedUnitScroller::Placement::centre);
    new PaperGutter(area);
    m_column = area;
    m_paneAreas.append(area);
    return area;
}

void ReaderView::placeWide()
{
    QWidget* body = m_body;
    if (!m_matnArea || !body)
        return;
    const int width = body->width();
    const int height = body->height();
    const int ideal = m_matn->heightForWidth(std::max(0, width - m_matnArea->verticalScrollBar()->sizeHint().width()));
    // Measured on the whole reading area, as the chat panel's height is: a
    // share of what the expanded panel leaves would leave the panes a line.
    // Yet the passage itself stays in sight beside the expanded panel.
    const int panes = std::min(int(std::ceil(m_reading->height() * paneShare)),
                               int(std::floor((height - 1) * (1.0 - paneShare))));
    // The passage's first lines stay in sight whatever the panes' share.
    const int cap = std::max({0, height - 1 - panes, std::min(matnLeastHeight(), height - 1)});
    const int matnHeight = std::max(0, std::min(ideal, cap));
    m_matnPaper->setGeometry(0, 0, width, matnHeight);
    m_wideDivider->setGeometry(0, matnHeight, width, 1);
    m_split->setGeometry(0, matnHeight + 1, width, std::max(0, height - matnHeight - 1));
    // The matn's lines and the panes' rows may have moved: the chat takes what they leave.
    followChat();
}

void ReaderView::placePicker()
{
    if (!m_column || !m_picker || !m_pickerSlot)
        return;
    QWidget* viewport = m_column->viewport();
    const int width = viewport->width();
    const int height = m_picker->hasHeightForWidth() ? m_picker->heightForWidth(width) : m_picker->sizeHint().height();
    if (m_pickerSlot->height() != height)
        m_pickerSlot->setFixedHeight(height);
    const int top = m_pickerSlot->mapTo(viewport, QPoint(0, 0)).y();
    m_picker->setGeometry(0, std::max(0, top), width, height);
    m_picker->raise();
}

bool ReaderView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_reading && type == QEvent::LayoutRequest)
        followChat();
    if (type == QEvent::Resize || type == QEvent::LayoutRequest || type == QEvent::Move) {
        if (m_body && (watched == m_body || (m_matnArea && watched == m_matnArea->viewport())))
            placeWide();
        if (m_column)
            placePicker();
    }
    return QWidget::eventFilter(watched, event);
}

void ReaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideFrom;
    if (wide != m_wide || !m_body) {
        m_wide = wide;
        rebuild();
    }
    followChat();
}

int ReaderView::matnLeastHeight() const
{
    return m_matn ? m_matn->firstLinesHeight(matnLinesKept) : 0;
}

int ReaderView::paneHeaderHeight() const
{
    if (!m_split || m_split->ids().isEmpty())
        return 0;
    int header = 0;
    for (const PaneHeader* pane : m_split->findChildren<PaneHeader*>())
        header = std::max(header, pane->sizeHint().height());
    const int side = m_split->sideScroll()->isVisibleTo(m_split) ? m_split->sideScroll()->height() : 0;
    return header + 1 + side;
}

int ReaderView::paneLinesHeight() const
{
    if (!m_split || m_split->ids().isEmpty())
        return 0;
    const ReaderConfiguration configuration = m_store.preferences()->configuration();
    const QFontMetrics text(ArabicLines::font(configuration.fontName, configuration.commentarySize));
    const int line = text.lineSpacing() + int(std::ceil(configuration.lineSpacing));
    const int caption = configuration.showReferences ? QFontMetrics(TextStyles::font(TextStyle::caption)).height() : 0;
    return rowTop + caption + paneLinesKept * line;
}

void ReaderView::followChat()
{
    if (!m_chat.widget)
        return;
    const QStringList panes = m_state->panes();
    if (m_chat.setPanes)
        m_chat.setPanes(m_wide ? panes : QStringList{panes.constFirst()});
    if (!m_chat.setExpandedHeight)
        return;
    if (!m_chatExpanded) {
        m_chatExpanded = chatExpandedHeight(m_reading->height());
        m_chat.setExpandedHeight(*m_chatExpanded);
    }
    // What the panel takes besides its expanded part: its header bar. A
    // panel without a layout of its own is as high as it is made.
    const QSize hint = m_chat.widget->sizeHint();
    const bool expanded = !hint.isValid() || (m_store.chat() && m_store.chat()->expanded());
    const int bar = (hint.isValid() ? hint.height() : m_chat.widget->minimumHeight()) - (expanded ? *m_chatExpanded : 0);
    ChatRoom room;
    room.readingHeight = m_reading->height();
    // The matn's first lines stay above the panel; side by side, so do the
    // panes' headers and, while there is room, a few lines of each pane.
    // The narrow column scrolls the panes' lines into view instead.
    room.keptAtLeast = bar + (m_errorLine->isVisible() ? m_errorLine->height() : 0) + matnLeastHeight();
    if (m_wide) {
        room.keptAtLeast += 1 + paneHeaderHeight();
        room.kept = room.keptAtLeast + paneLinesHeight();
    }
    // The panel spans the area's width.
    room.chatWhole = m_chat.wholeHeight ? m_chat.wholeHeight(m_reading->width()) : 0;
    const int height = fittedChatHeight(room);
    if (m_chatExpanded == height)
        return;
    m_chatExpanded = height;
    m_chat.setExpandedHeight(height);
}

void ReaderView::followError()
{
    const QString error = m_store.annotations()->error();
    m_errorLine->setText(error);
    m_errorLine->setVisible(!error.isEmpty());
    TextStyles::setTextColour(m_errorLine, Tones::matnRed.resolve(palette()));
}

void ReaderView::followWord()
{
    const std::optional<WordSelection> word = m_state->selectedWord();
    if (m_sheet && (!word || m_sheet->property("sorvikWord").toString() != word->value)) {
        // Replaced or no longer wanted: it goes without clearing the new word.
        QDialog* old = m_sheet;
        m_sheet = nullptr;
        old->disconnect(this);
        old->hide();
        old->deleteLater();
    }
    if (!word || m_sheet || !m_factories.wordSheet)
        return;
    QDialog* sheet = m_factories.wordSheet(m_store, word->value, m_store.passage(), this);
    sheet->setProperty("sorvikWord", word->value);
    // The sheet keeps the interface language's direction and numbers.
    const AppLanguage language = effectiveLanguage(m_store);
    sheet->setLayoutDirection(language == AppLanguage::arabic ? Qt::RightToLeft : Qt::LeftToRight);
    sheet->setLocale(interfaceLocale(language));
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet != sheet)
            return;
        m_sheet = nullptr;
        sheet->deleteLater();
        m_state->setSelectedWord(std::nullopt);
    });
    sheet->open();
}

void ReaderView::followDraft()
{
    const std::optional<NoteDraft> draft = m_state->noteDraft();
    if (!draft) {
        if (m_noteBox)
            m_noteBox->close();
        return;
    }
    if (m_noteBox && m_noteBox->draft().id == draft->id)
        return;
    NoteBox* box = NoteBox::open(*draft, *m_store.annotations(), m_defaults,
                                 m_store.preferences()->configuration().fontName, this, NoteAnchor::find(*this, *draft));
    m_noteBox = box;
    connect(box, &NoteBox::closed, this, [this, box] {
        if (m_noteBox == box)
            m_state->setNoteDraft(std::nullopt);
    });
}
