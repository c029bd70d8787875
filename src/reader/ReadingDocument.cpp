#include "reader/ReadingDocument.h"

#include "state/AppAppearance.h"
#include "views/ArabicLabel.h"

#include <QFontDatabase>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

// QTextCursor::insertText folds "\r\n" into one block separator and opens
// frames at U+FDD0/U+FDD1. Keep one document position per code unit: the "\r"
// of a pair becomes an invisible zero-width space, the frame marks a
// replacement character. Copying cuts from the original text, never from here.
QString documentText(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        if (c == u'\r' && i + 1 < out.size() && out.at(i + 1) == u'\n')
            out[i] = QChar(0x200B);
        else if (c == 0xFDD0 || c == 0xFDD1)
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

bool hasBoldFace(const QString& family)
{
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.cbegin(), styles.cend(), [&](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::Bold && !QFontDatabase::italic(family, style);
    });
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

namespace ReadingDocument {

QFont regularFont(const QString& fontName, double pixelSize)
{
    // A damaged size must not reach a rounding cast or the font engine.
    const double size = std::isfinite(pixelSize) ? std::clamp(pixelSize, 1.0, 1000.0) : 1.0;
    QFont font = ArabicLines::font(fontName, size);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

QFont boldFont(const QFont& regular)
{
    if (!hasBoldFace(regular.family()))
        return regular;
    QFont bold = regular;
    bold.setWeight(QFont::Bold);
    return bold;
}

std::unique_ptr<QTextDocument> build(const QString& text, bool isMatn, const QList<ReadingSpan>& spans,
                                     const ReadingTextStyle& style, const QPalette& palette)
{
    const QFont regular = regularFont(style.fontName, style.pixelSize);
    const QFont bold = boldFont(regular);
    const bool dark = AppAppearances::isDark(palette);

    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    document->setDefaultFont(regular);
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    document->setDefaultTextOption(option);

    QTextBlockFormat block;
    block.setLayoutDirection(Qt::RightToLeft);
    block.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    const double spacing = std::isfinite(style.lineSpacing) ? std::clamp(style.lineSpacing, 0.0, 1000.0) : 0.0;
    block.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);

    QTextCharFormat base;
    base.setFont(regular);
    base.setForeground(isMatn ? Tones::matnRed.resolve(dark) : palette.color(QPalette::Text));

    QTextCursor cursor(document.get());
    // Inside an edit block a cursor's move does not measure the line it lands
    // on, which would itemize the whole paragraph again after every span.
    cursor.beginEditBlock();
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(base);
    cursor.insertText(documentText(text), base);

    for (const ReadingSpan& span : spans) {
        const QColor colour = span.tone.resolve(dark);
        QTextCharFormat format;
        switch (span.role) {
        case ReadingSpan::Role::matnQuotation:
        case ReadingSpan::Role::sourceTone:
            format.setForeground(colour);
            format.setBackground(withAlpha(colour, 0.09));
            break;
        case ReadingSpan::Role::note:
            // The thick underline is drawn by the view: Qt draws only thin ones.
            format.setBackground(withAlpha(colour, 0.14));
            break;
        case ReadingSpan::Role::highlight:
            format.setBackground(withAlpha(colour, 0.8));
            break;
        }
        if (span.bold)
            format.setFont(bold, QTextCharFormat::FontPropertiesSpecifiedOnly);
        cursor.setPosition(int(span.range.start));
        cursor.setPosition(int(span.range.end()), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
    return document;
}

} // namespace ReadingDocument
