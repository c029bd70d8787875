#pragma once

#include "reader/ReadingSpans.h"

#include <QFont>
#include <QPalette>
#include <QString>

#include <memory>

class QTextDocument;

// How a reading text is set: the reader's font, a size in device-independent
// pixels and the extra space between lines.
struct ReadingTextStyle {
    QString fontName = QStringLiteral("Amiri");
    double pixelSize = 23;
    double lineSpacing = 10;

    bool operator==(const ReadingTextStyle&) const = default;
};

namespace ReadingDocument {

// The family fontName when the process has it, else the application's (the
// system's) font, at the size rounded to a whole pixel from 1 to 1000.
QFont regularFont(const QString& fontName, double pixelSize);

// The bold face of the font's family when it has one, else the font itself:
// a synthesised bold smears Arabic letters.
QFont boldFont(const QFont& regular);

// The text as a document, code unit for code unit: position i of the document
// is index i of text (a "\r\n" keeps both of its units), so ranges of the text
// are ranges of the document. Every block right to left against the right edge
// whatever the application's direction; colours resolved for the palette now,
// so the document must be built again when the palette changes.
std::unique_ptr<QTextDocument> build(const QString& text, bool isMatn, const QList<ReadingSpan>& spans,
                                     const ReadingTextStyle& style, const QPalette& palette);

} // namespace ReadingDocument
