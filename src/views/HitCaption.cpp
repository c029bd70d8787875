#include "views/HitCaption.h"

#include "library/LibraryRecords.h"
#include "views/Layouts.h"
#include "views/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>

QWidget* hitCaption(const BookHit& hit, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Plain decimal digits whatever the interface locale, so page references read alike everywhere.
    auto* place = plainTextLabel(hit.unit.citation(), row);
    place->setObjectName(QStringLiteral("hitPlace"));
    auto* title = plainTextLabel(hit.unit.title, row);
    title->setObjectName(QStringLiteral("hitTitle"));
    for (QLabel* label : {place, title})
        TextStyles::apply(label, TextStyle::caption, true);
    // Places line up from hit to hit.
    place->setFont(TextStyles::digitsFont(TextStyle::caption));
    layout->addWidget(place);
    layout->addStretch(1);
    layout->addWidget(title);
    return row;
}
