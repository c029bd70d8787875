#include "views/HitCaption.h"

#include "library/LibraryRecords.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace

QWidget* hitCaption(const BookHit& hit, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Plain decimal digits whatever the interface locale, so page references read alike everywhere.
    auto* place = plainLabel(QString::number(hit.unit.volume) + QLatin1Char(':') + QString::number(hit.unit.page), row);
    place->setObjectName(QStringLiteral("hitPlace"));
    auto* title = plainLabel(hit.unit.title, row);
    title->setObjectName(QStringLiteral("hitTitle"));
    layout->addWidget(place);
    layout->addStretch(1);
    layout->addWidget(title);
    return row;
}
