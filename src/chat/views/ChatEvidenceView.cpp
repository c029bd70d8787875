/*
 * Builds the sheet for one cited quotation and carries the reader from it to the source. The
 * constructor lays out a fixed header above a scrolling column, and its "Open in Reader" button
 * starts a coroutine. That coroutine looks the evidence up through the store, changes the store's
 * navigation and closes the sheet last. Because the sheet may be deleted at any wait, the
 * coroutine works on local copies and guarded pointers rather than on members.
 */
#include "chat/views/ChatEvidenceView.h"

#include "reader/Tone.h"
#include "settings/AppLanguage.h"
#include "state/ReaderPreferences.h"
#include "state/StudyStore.h"
#include "state/WhileAlive.h"
#include "views/ArabicLabel.h"
#include "views/Layouts.h"
#include "views/TextStyles.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The quoted wording sits on the matn's own paper, so it reads as the text it
// was taken from.
class PaperCard : public QWidget {
public:
    static constexpr int padding = 12;
    static constexpr qreal radius = 8;

    explicit PaperCard(QWidget* content)
    {
        // Adding the label to this layout makes the card its parent, so a label passed in without
        // one is owned from here on.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        // The colour is resolved against the palette on each paint, so a palette change shows at
        // the next repaint.
        painter.fillPath(shape, Tones::matnPaper.resolve(palette()));
    }
};

QLabel* textLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    // At the leading edge of the sheet, also when the text itself is Arabic
    // (a citation, a note), as every line of the column is.
    label->setAlignment(leadingEdge(QGuiApplication::layoutDirection()) | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TextStyles::apply(label, style, secondary);
    return label;
}

} // namespace

// Both values are moved into the members before the body runs, so the body must read m_evidence
// and m_quote, never the emptied parameters. Widgets made here without a parent get one when their
// layout joins the dialog or the column.
ChatEvidenceView::ChatEvidenceView(StudyStore& store, ChatEvidence evidence, QString quote, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_evidence(std::move(evidence))
    , m_quote(std::move(quote))
{
    setWindowTitle(L(QStringLiteral("Source Evidence")));
    setWindowModality(Qt::WindowModal);
    resize(620, 600);

    // The header: the title, and Done in the confirming corner.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 16, 10);
    QLabel* title = plainTextLabel(L(QStringLiteral("Source Evidence")));
    TextStyles::apply(title, TextStyle::headline);
    m_done = new QPushButton(L(QStringLiteral("Done")));
    m_done->setObjectName(QStringLiteral("done"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Return could then press
    // one while the focus is elsewhere.
    m_done->setAutoDefault(false);
    header->addWidget(title, 1);
    header->addWidget(m_done);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QWidget;
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(14);

    // Read once, so a font chosen later does not reach a sheet that is already built.
    const QString font = m_store.preferences()->configuration().fontName;
    content->addWidget(textLabel(m_evidence.citation(), TextStyle::headline, false, column));
    content->addWidget(textLabel(L(m_evidence.relationship), TextStyle::caption, true, column));
    // Without a note m_note stays null, and so does m_excerptNote below when the excerpt has no
    // next offset; users of their accessors must expect that.
    if (!m_evidence.editorialNote.isEmpty()) {
        m_note = textLabel(m_evidence.editorialNote, TextStyle::callout, false, column);
        m_note->setObjectName(QStringLiteral("editorialNote"));
        content->addWidget(m_note);
    }
    content->addWidget(textLabel(L(QStringLiteral("Quoted wording")), TextStyle::headline, false, column));
    m_quoteLabel = new ArabicLabel(m_quote, 24, font);
    m_quoteCard = new PaperCard(m_quoteLabel);
    m_quoteCard->setObjectName(QStringLiteral("quote"));
    content->addWidget(m_quoteCard);
    content->addWidget(textLabel(L(QStringLiteral("Source excerpt")), TextStyle::headline, false, column));
    m_excerptLabel = new ArabicLabel(m_evidence.text, 22, font, column);
    m_excerptLabel->setObjectName(QStringLiteral("excerpt"));
    content->addWidget(m_excerptLabel);
    if (m_evidence.nextOffset) {
        m_excerptNote = textLabel(L(QStringLiteral("This is an excerpt. Open the source to read the full page.")),
                                  TextStyle::caption, true, column);
        m_excerptNote->setObjectName(QStringLiteral("excerptNote"));
        content->addWidget(m_excerptNote);
    }
    m_open = new QPushButton(L(QStringLiteral("Open in Reader")), column);
    m_open->setObjectName(QStringLiteral("openInReader"));
    m_open->setAutoDefault(false);
    content->addWidget(m_open, 0, Qt::AlignLeading);
    content->addStretch(1);
    // The returned task is dropped on purpose: the coroutine starts at once and runs on by itself
    // after its first wait.
    connect(m_open, &QPushButton::clicked, this, [this] { openInReader(); });

    auto* scroll = new QScrollArea;
    // The column follows the viewport's width, so long text wraps; with the sideways bar off,
    // anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(horizontalDivider(this));
    layout->addWidget(scroll, 1);
}

ChatEvidenceView::~ChatEvidenceView() = default;

// Tries the unit's page first, then the passage. For evidence with a unit id and passage id 12, a
// lookup that fails or finds nothing leaves unit empty, so store.open(12) runs and the sheet
// closes. With neither id it only closes.
QCoro::Task<> ChatEvidenceView::openInReader()
{
    // A second press would push a second route.
    if (m_opening)
        co_return;
    m_opening = true;
    // The sheet may be closed, even deleted, while this runs; the navigation
    // still goes on, on the store, and only a sheet still there is closed.
    QPointer<ChatEvidenceView> sheet(this);
    StudyStore& store = m_store;
    // A store destroyed during a call ends the wait with CancelledError.
    const QPointer<StudyStore> storeAlive(&store);
    // Copied before the first wait, since m_evidence goes away with the sheet and the passage id
    // is still read at the end.
    const ChatEvidence evidence = m_evidence;
    const auto close = [&sheet] {
        if (!sheet)
            return;
        // Cleared before accept(), whose signals run other handlers: by then the sheet can be used
        // again.
        sheet->m_opening = false;
        sheet->accept();
    };

    if (const StudyStore::Repository library = store.repository(); evidence.unitID && library) {
        std::optional<Commentary> unit;
        try {
            unit = co_await whileAlive(store, library->unit(*evidence.unitID));
        } catch (...) {
            // Falls back to the passage, as when the unit is gone.
        }
        // The store reference may dangle after any wait, so this check must come before the next
        // use of it.
        if (!storeAlive)
            co_return;
        if (unit) {
            QList<qint64> ids;
            // Asked for afresh after the wait instead of relying on the earlier answer. If there
            // is no repository now, ids stays empty and the page opens without linked passages.
            if (const StudyStore::Repository again = store.repository()) {
                try {
                    ids = co_await whileAlive(store, again->passageIDs(unit->id));
                } catch (...) {
                    // The page still opens, without its linked passages.
                }
                if (!storeAlive)
                    co_return;
            }
            store.appendToPath(Route::page(BookHit{*unit, ids}));
            close();
            co_return;
        }
    }
    if (evidence.passageID)
        co_await store.open(*evidence.passageID);
    close();
}
