/*
 * Draws the base book's title in the configured matn font, size and line spacing. A text document
 * does the layout: rebuild() refills it when the configuration changes, a resize only rewraps it,
 * and painting draws it as it stands.
 */
#include "screens/FontPreview.h"

#include "library/SorvikEdition.h"
#include "settings/AppLanguage.h"
#include "state/ReaderPreferences.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextOption>

FontPreview::FontPreview(const ReaderPreferences& preferences, QWidget* parent)
    : QWidget(parent)
    , m_preferences(preferences)
{
    setAccessibleName(L("Preview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_document.setDocumentMargin(0);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    // AlignAbsolute keeps right meaning the right-hand side; without it Qt would mirror the
    // alignment in right-to-left text.
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    connect(&preferences, &ReaderPreferences::configurationChanged, this, &FontPreview::rebuild);
    rebuild();
}

void FontPreview::rebuild()
{
    const ReaderConfiguration configuration = m_preferences.configuration();
    QFont font(configuration.fontName);
    // Qt accepts only pixel sizes above zero, and the cast drops any fraction, so a size below 1
    // becomes 1.
    font.setPixelSize(std::max(1, int(configuration.matnSize)));
    m_document.setDefaultFont(font);
    m_document.clear();
    QTextCursor cursor(&m_document);
    QTextBlockFormat block;
    block.setLayoutDirection(Qt::RightToLeft);
    block.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    // LineDistanceHeight adds the spacing to each line's own height instead of scaling it.
    block.setLineHeight(configuration.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    cursor.insertText(SorvikEdition::current().bookTitle);
    // Before the first layout the width may be 0; 300 stands in, as in sizeHint().
    m_document.setTextWidth(width() > 0 ? width() : 300);
    updateGeometry();
    update();
}

int FontPreview::heightForWidth(int width) const
{
    // Measured on a copy, so asking never changes what is drawn.
    std::unique_ptr<QTextDocument> copy(m_document.clone());
    copy->setTextWidth(width);
    // Rounded up so the last line is not cut: 40.2 gives 41.
    return int(std::ceil(copy->size().height()));
}

QSize FontPreview::sizeHint() const { return QSize(300, heightForWidth(width() > 0 ? width() : 300)); }

void FontPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document draws its text in the Text colour, but this widget lies on the window's
    // background, so WindowText is put in its place.
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    m_document.documentLayout()->draw(&painter, context);
}

void FontPreview::resizeEvent(QResizeEvent*)
{
    m_document.setTextWidth(width());
}

// The colours are read at each paint, so a new palette needs a repaint but no rebuild.
void FontPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}
