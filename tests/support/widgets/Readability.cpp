/*
 * Measures readability from the pixels a window draws, not from the colours a palette promises.
 * inkContrast() counts the colours inside a widget, takes the most frequent as the ground and
 * returns the highest contrastRatio() against it. fieldContrast() does this for a field filled and
 * then emptied, with setText() running pending events before each grab.
 */
#include "support/widgets/Readability.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor& colour)
{
    // Undoes the sRGB curve, since the weights below apply to linear light. They add up to 1, so
    // white has luminance 1 and black 0.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

void setText(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(field))
        edit->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        rich->setPlainText(text);
    QCoreApplication::processEvents();
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double inkContrast(QWidget* widget)
{
    QWidget* window = widget->window();
    const qreal ratio = window->devicePixelRatioF();
    const QImage image = window->grab().toImage();
    constexpr int edge = 3;
    // A widget 6 pixels wide or high, or less, has no inside left; nothing is counted and the
    // result is 1.
    const QRect inside = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(edge, edge, -edge, -edge);
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(QPoint(qRound(x * ratio), qRound(y * ratio)))];
    if (counts.isEmpty())
        return 1;
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrastRatio(QColor(ground), QColor(it.key())));
    return best;
}

FieldContrast fieldContrast(QWidget* field, const QString& sample)
{
    field->clearFocus();
    FieldContrast result;
    setText(field, sample);
    result.text = inkContrast(field);
    setText(field, QString());
    // Read by property name, which serves the different field classes without a cast. With no
    // prompt, the result keeps its default of 1. The field stays empty afterwards.
    if (!field->property("placeholderText").toString().isEmpty())
        result.prompt = inkContrast(field);
    return result;
}

QList<std::pair<AppAppearance, AppAppearance>> appearanceSwitches()
{
    // Each pair has dark on one side.
    return {{AppAppearance::light, AppAppearance::dark},
            {AppAppearance::dark, AppAppearance::light},
            {AppAppearance::system, AppAppearance::dark},
            {AppAppearance::dark, AppAppearance::system}};
}
