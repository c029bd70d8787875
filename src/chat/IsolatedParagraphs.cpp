#include "chat/IsolatedParagraphs.h"

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

// Closes the isolates the paragraph left open, then the paragraph's own.
void closeParagraph(QString& isolated, int openIsolates)
{
    isolated.append(QString(openIsolates + 1, QChar(popDirectionalIsolate)));
}

} // namespace

QString isolatedParagraphs(const QString& text)
{
    QString isolated;
    isolated.reserve(text.size() + 2);
    isolated.append(QChar(firstStrongIsolate));
    int openIsolates = 0;
    for (const QChar c : text) {
        // A line separator is no paragraph's end to the bidi algorithm, yet
        // the lines it parts are read as paragraphs of their own.
        if (c.direction() == QChar::DirB || c == QChar::LineSeparator) {
            closeParagraph(isolated, openIsolates);
            isolated.append(c);
            isolated.append(QChar(firstStrongIsolate));
            openIsolates = 0;
            continue;
        }
        switch (c.direction()) {
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
            ++openIsolates;
            break;
        case QChar::DirPDI:
            if (openIsolates == 0)
                continue;
            --openIsolates;
            break;
        default:
            break;
        }
        isolated.append(c);
    }
    closeParagraph(isolated, openIsolates);
    return isolated;
}
