#include "views/ContentUnavailableView.h"

#include "settings/AppLanguage.h"
#include "settings/DirectionIsolates.h"
#include "state/TextClusters.h"
#include "views/Symbols.h"
#include "views/TextStyles.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int symbolSize = 40;
// More than a search field's worth of words, a few lines of the title at most.
constexpr qsizetype echoedCharacters = 80;
constexpr qsizetype echoedUnits = 320;

QLabel* centredLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

} // namespace

ContentUnavailableView::ContentUnavailableView(const QString& symbol, const QString& title,
                                               const QString& description, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_image(new QLabel(this))
    , m_title(centredLabel(title, this))
    , m_description(centredLabel(description, this))
{
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setObjectName(QStringLiteral("unavailableSymbol"));
    drawSymbol();
    m_title->setObjectName(QStringLiteral("unavailableTitle"));
    m_description->setObjectName(QStringLiteral("unavailableDescription"));
    TextStyles::apply(m_title, TextStyle::title2);
    QFont bold = m_title->font();
    bold.setWeight(QFont::Bold);
    m_title->setFont(bold);
    TextStyles::apply(m_description, TextStyle::body, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(m_image);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
}

ContentUnavailableView* ContentUnavailableView::noResults(const QString& query, QWidget* parent)
{
    // Cut before any layout: a pasted book, or a letter under thousands of
    // marks, would freeze the window every time the title is laid out. The
    // query keeps its own direction inside the sentence of either language.
    const QString echoed = DirectionIsolates::byFirstStrong(boundedText(query, echoedCharacters, echoedUnits));
    return new ContentUnavailableView(QStringLiteral("magnifyingglass"), L(QStringLiteral("No Results for “%@”"), echoed),
                                      L(QStringLiteral("Check the spelling or try a new search.")), parent);
}

QString ContentUnavailableView::title() const { return m_title->text(); }

QString ContentUnavailableView::description() const { return m_description->text(); }

void ContentUnavailableView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawSymbol();
}

void ContentUnavailableView::drawSymbol()
{
    m_image->setPixmap(Symbols::icon(m_symbol).pixmap(symbolSize, symbolSize, QIcon::Disabled));
}
