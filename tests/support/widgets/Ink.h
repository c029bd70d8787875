#pragma once

#include <QImage>

#include <optional>
#include <utility>

// The leftmost and rightmost columns of an image holding ink: pixels that
// stand out from its background (the colour of its top-left pixel). None when
// nothing is drawn. For telling at which side a text was laid.
std::optional<std::pair<int, int>> inkColumns(const QImage& image);

// The same for a widget as it draws itself, in its own (logical) pixels.
class QWidget;
std::optional<std::pair<int, int>> inkColumns(QWidget& widget);

// Whether any pixel is a strong red, as a line that warns is drawn.
bool hasRedInk(const QImage& image);
