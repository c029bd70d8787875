#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

// The symbols the screens name, each drawn from the Breeze icon theme
// ("breeze-dark" while the application's palette is dark) or, where Breeze
// has nothing that fits, from an SVG of ours in the resources' icons folder.
namespace Symbols {

struct Entry {
    QString symbol;
    // The freedesktop icon name in Breeze; empty: "icons/<symbol>.svg" of ours.
    QString themeName;
};

// Every symbol the screens use, once each.
const QList<Entry>& table();

// The icon of a symbol for the current appearance; a null icon for a name the
// table does not hold.
QIcon icon(const QString& symbol);

// The symbol drawn in one colour (an accent tint or the secondary text colour),
// keeping its shape; for marks whose colour carries meaning.
QPixmap tinted(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio = 1.0);

} // namespace Symbols
