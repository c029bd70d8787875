/*
 * Shows either the choice of interface language or the welcome tour, as one content widget that is
 * replaced whole. Choosing a language changes the store, whose signal queues a rebuild that swaps
 * the choice for the tour. Within the tour, the same few labels and buttons are refilled by
 * showPage for every step, and m_page is the only position kept. Skip and the last page's Done
 * both end in finish, which clears the store's request before calling the owner's callback. A null
 * m_next marks that the language choice is showing, so the pointers to the tour's parts must be
 * cleared with the content they belong to.
 */
#include "app/WelcomeView.h"

#include "library/MeaningSearch.h"
#include "library/SorvikEdition.h"
#include "state/StudyStore.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// One dot per tour page, the page shown in the accent colour.
class TourDots : public QWidget {
public:
    explicit TourDots(QWidget* parent) : QWidget(parent) {}

    // The page counts from zero but is announced from one: setPage(2, 6) reads "Page 3 of 6". A
    // new count changes the size hint, so the layout is told as well as the painter.
    void setPage(int page, int count)
    {
        m_page = page;
        m_count = count;
        setAccessibleName(L(QStringLiteral("Page %lld of %lld"), page + 1, count));
        updateGeometry();
        update();
    }

    // Six dots need 6 * 7 + 5 * 6 = 72 pixels. The qMax keeps a count of zero from giving a
    // negative width.
    QSize sizeHint() const override { return {m_count * diameter + qMax(0, m_count - 1) * spacing, diameter}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Derived from the text colour at low opacity, so the other dots stay visible on light and
        // dark palettes alike.
        QColor other = palette().color(QPalette::WindowText);
        other.setAlphaF(0.18);
        const int width = sizeHint().width();
        // The layout may give more width than the hint, so the row is centred: in a widget 520
        // wide, six dots start at 224.
        int x = (this->width() - width) / 2;
        for (int i = 0; i < m_count; ++i) {
            // Laid out in reading order, so the first page is on the right in Arabic.
            const int slot = layoutDirection() == Qt::RightToLeft ? m_count - 1 - i : i;
            painter.setBrush(i == m_page ? palette().color(QPalette::Highlight) : other);
            // Slots are 13 pixels apart. Of six pages laid out right to left, page 0 takes slot 5,
            // 65 pixels from the row's left end.
            painter.drawEllipse(QRect(x + slot * (diameter + spacing), (height() - diameter) / 2, diameter, diameter));
        }
    }

private:
    static constexpr int diameter = 7;
    static constexpr int spacing = 6;
    int m_page = 0;
    int m_count = 0;
};

namespace {

// Plain text keeps QLabel from guessing that a string is rich text and reading its characters as
// markup.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The fixed height leaves room around the 44-pixel symbol and keeps the row equally tall when the
// name is still empty, as when the tour is being built. The name is kept as a property because a
// pixmap does not tell which symbol it shows.
QLabel* symbolLabel(const QString& symbol, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("symbol"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(56);
    label->setProperty("symbol", symbol);
    label->setPixmap(Symbols::tinted(symbol, 44, parent->palette().color(QPalette::Highlight),
                                     parent->devicePixelRatioF()));
    return label;
}

QFont semibold(TextStyle style)
{
    QFont font = TextStyles::font(style);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

WelcomeView::WelcomeView(StudyStore& store, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_dismiss(std::move(dismiss))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild();
    // Queued: the change comes from a button of this view, which the rebuild removes.
    connect(&store, &StudyStore::languageChanged, this, [this] {
        // Rebuilds only when the kind of content has to change. With no language chosen and the
        // choice showing, or a language chosen and the tour showing, both sides agree and nothing
        // happens, so going from one language to another does not restart the tour here.
        const bool choosing = !m_store.language().has_value();
        if (choosing != (m_next == nullptr))
            QMetaObject::invokeMethod(this, &WelcomeView::rebuild, Qt::QueuedConnection);
    });
}

void WelcomeView::rebuild()
{
    // Hidden at once so that it takes no room beside its successor, but deleted later, so events
    // still pending for it find it alive.
    if (m_content != nullptr) {
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the content just given up. languageChoice sets none of them, so without
    // this they would dangle, and m_next would wrongly say that the tour is showing.
    m_symbol = m_title = m_body = nullptr;
    m_dots = nullptr;
    m_skip = m_back = m_next = nullptr;
    m_page = 0;
    m_content = m_store.language() ? tour() : languageChoice();
    m_layout->addWidget(m_content);
}

// Leaves every tour pointer null, which is how the constructor's connection knows that this
// content is up.
QWidget* WelcomeView::languageChoice()
{
    auto* choice = new QWidget(this);
    auto* layout = new QVBoxLayout(choice);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(24);
    layout->addStretch();

    layout->addWidget(symbolLabel(QStringLiteral("book.closed"), choice));

    auto* names = new QVBoxLayout;
    names->setSpacing(6);
    // Shown as written: nobody has chosen a language to look them up in yet.
    auto* edition = plainLabel(SorvikEdition::current().name, choice);
    edition->setFont(semibold(TextStyle::title2));
    auto* caption = plainLabel(QStringLiteral("اختر لغة الواجهة · Choose a language"), choice);
    TextStyles::apply(caption, TextStyle::body, true);
    names->addWidget(edition);
    names->addWidget(caption);
    layout->addLayout(names);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    // Each name is written in its own language, so it can be read before any choice. Whatever is
    // not arabic is labelled English, so a language added to allCases needs its own name here.
    for (const AppLanguage language : AppLanguages::allCases()) {
        auto* button = new QPushButton(language == AppLanguage::arabic ? QStringLiteral("العربية")
                                                                       : QStringLiteral("English"),
                                       choice);
        button->setObjectName(QStringLiteral("language-") + AppLanguages::rawValue(language));
        button->setAccessibleName(button->text());
        // Neither is the default: Return must not choose a language for the user.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFont(TextStyles::font(TextStyle::title3));
        button->setFixedWidth(260);
        // Measured after the font is set, since the hint depends on it.
        button->setMinimumHeight(button->sizeHint().height() + 12);
        // The rebuild set off by a new language is queued, so it cannot remove this button before
        // the tutorial request is stored as well.
        connect(button, &QPushButton::clicked, this, [this, language] {
            m_page = 0;
            m_store.setLanguage(language);
            m_store.setShowTutorial(true);
        });
        buttons->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addLayout(buttons);
    layout->addStretch();
    return choice;
}

// Builds the frame of the tour with empty labels and leaves the filling to showPage, so the first
// page takes the same path as the others.
QWidget* WelcomeView::tour()
{
    // Fetched at each build, so the texts are in the language now chosen. The list then stays as
    // it is until the next build, which keeps m_page valid.
    m_pages = tourPages(MeaningSearch::isAvailable(), SorvikEdition::current().id);
    auto* tour = new QWidget(this);
    auto* layout = new QVBoxLayout(tour);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* page = new QWidget(tour);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(32, 0, 32, 0);
    pageLayout->setSpacing(16);
    pageLayout->addStretch();
    m_symbol = symbolLabel(QString(), page);
    m_title = plainLabel(QString(), page);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(semibold(TextStyle::title2));
    m_title->setWordWrap(true);
    m_body = plainLabel(QString(), page);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setWordWrap(true);
    // A fixed width, so that the label's height is worked out for the width it is shown at.
    m_body->setFixedWidth(400);
    TextStyles::apply(m_body, TextStyle::body, true);
    pageLayout->addWidget(m_symbol);
    pageLayout->addWidget(m_title);
    pageLayout->addWidget(m_body, 0, Qt::AlignHCenter);
    pageLayout->addStretch();
    // The page takes all the spare height, so the dots and buttons stay put while texts of
    // different length come and go.
    layout->addWidget(page, 1);

    m_dots = new TourDots(tour);
    m_dots->setObjectName(QStringLiteral("dots"));
    layout->addWidget(m_dots);
    layout->addSpacing(16);

    auto* divider = new QFrame(tour);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    m_skip = new QPushButton(L(QStringLiteral("Skip")), tour);
    m_skip->setObjectName(QStringLiteral("skip"));
    m_skip->setAutoDefault(false);
    // Hidden on the last page without moving the others.
    QSizePolicy keepPlace = m_skip->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_skip->setSizePolicy(keepPlace);
    m_back = new QPushButton(L(QStringLiteral("Back")), tour);
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setAutoDefault(false);
    m_next = new QPushButton(tour);
    m_next->setObjectName(QStringLiteral("tutorialNext"));
    // Return goes on through the tour. Skip and Back have autoDefault off, so they do not become
    // the default button by taking the focus.
    m_next->setDefault(true);
    row->addWidget(m_skip);
    row->addStretch();
    row->addWidget(m_back);
    row->addWidget(m_next);
    layout->addLayout(row);

    connect(m_skip, &QPushButton::clicked, this, &WelcomeView::finish);
    connect(m_back, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    // With six pages, a click on page index 5 finishes; any earlier one moves ahead by one.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_page >= m_pages.size() - 1)
            finish();
        else
            showPage(m_page + 1);
    });
    // Last, because showPage writes to every label, the dots and all three buttons.
    showPage(0);
    return tour;
}

// The index is clamped, so with six pages -1 shows the first and 6 the last. The list must not be
// empty: there would be no page to clamp to.
void WelcomeView::showPage(int page)
{
    m_page = qBound(0, page, int(m_pages.size()) - 1);
    const TourPage& shown = m_pages[m_page];
    const bool last = m_page == m_pages.size() - 1;
    m_symbol->setProperty("symbol", shown.symbol);
    m_symbol->setPixmap(Symbols::tinted(shown.symbol, 44, palette().color(QPalette::Highlight), devicePixelRatioF()));
    m_title->setText(shown.title);
    // Set before the height is worked out, because heightForWidth measures the text the label
    // holds at that moment.
    m_body->setText(shown.body);
    // As many lines as the text needs: a layout does not ask a centred label.
    m_body->setMinimumHeight(m_body->heightForWidth(m_body->width()));
    m_dots->setPage(m_page, int(m_pages.size()));
    m_skip->setVisible(!last);
    // Back gives up its space when hidden. That moves nothing else, as the stretch before it takes
    // up the difference and the next button stays at the row's end.
    m_back->setVisible(m_page >= 1);
    m_next->setText(last ? L(QStringLiteral("Done")) : L(QStringLiteral("Continue")));
}

// The request is cleared before the callback, which in WelcomeSheet closes the dialog through done
// and so bypasses the clearing in reject. An empty callback is allowed; calling one unchecked
// would throw.
void WelcomeView::finish()
{
    if (m_store.showTutorial())
        m_store.setShowTutorial(false);
    if (m_dismiss)
        m_dismiss();
}
