/*
 * Finds what was drawn in a picture by comparing pixels: by lightness against a background for the
 * ink columns, by colour channels for red. The other inkColumns() overloads lead to the one that
 * takes a region, which does the scan.
 */
#include "support/widgets/Ink.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <cmath>

std::optional<std::pair<int, int>> inkColumns(const QImage& image) { return inkColumns(image, image.rect()); }

std::optional<std::pair<int, int>> inkColumns(const QImage& image, const QRect& region, std::optional<QColor> background)
{
    const QRect area = region & image.rect();
    if (area.isEmpty())
        return std::nullopt;
    const int paper = background.value_or(image.pixelColor(area.topLeft())).lightness();
    std::optional<std::pair<int, int>> columns;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // A difference of up to 50 in lightness (0 to 255) passes for background: on white,
            // 205 is still paper and 204 is ink.
            if (std::abs(image.pixelColor(x, y).lightness() - paper) <= 50)
                continue;
            // Columns are visited from left to right, so the first hit fixes the left edge and
            // later ones move only the right.
            columns = columns ? std::pair(columns->first, x) : std::pair(x, x);
            break;
        }
    }
    return columns;
}

std::optional<std::pair<int, int>> inkColumns(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    const std::optional<std::pair<int, int>> columns = inkColumns(image);
    if (!columns)
        return columns;
    // The grab is in device pixels: at a ratio of 2, column 101 becomes 50.
    const qreal ratio = image.devicePixelRatio();
    return std::pair(int(columns->first / ratio), int(columns->second / ratio));
}

bool hasRedInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor ink = image.pixelColor(x, y);
            if (ink.red() > 150 && ink.red() > ink.green() + 90 && ink.red() > ink.blue() + 90)
                return true;
        }
    }
    return false;
}
