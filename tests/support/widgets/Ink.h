#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <optional>
#include <utility>

// The leftmost and rightmost columns of an image holding ink: pixels that
// stand out from its background (the colour of its top-left pixel). None when
// nothing is drawn. For telling at which side a text was laid.
std::optional<std::pair<int, int>> inkColumns(const QImage& image);
// The same within a region of the image, against the given background (the
// region's top-left pixel when none is given).
std::optional<std::pair<int, int>> inkColumns(const QImage& image, const QRect& region,
                                              std::optional<QColor> background = std::nullopt);

// The same for a widget as it draws itself, in its own (logical) pixels.
class QWidget;
std::optional<std::pair<int, int>> inkColumns(QWidget& widget);

// Whether any pixel is a strong red, as a line that warns is drawn.
bool hasRedInk(const QImage& image);
