#include "support/widgets/TextPlacement.h"

#include <QTextLayout>
#include <QTextOption>

QList<qreal> caretPositions(const QString& line, const QFont& font, Qt::LayoutDirection direction)
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine laidOut = layout.createLine();
    layout.endLayout();
    QList<qreal> positions;
    positions.reserve(line.size());
    for (int i = 0; i < line.size(); ++i)
        positions.append(laidOut.cursorToX(i));
    return positions;
}
