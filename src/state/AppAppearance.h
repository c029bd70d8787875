#pragma once

#include <QList>
#include <QPalette>
#include <QString>

#include <optional>

// The appearance setting: follow the desktop, or force light or dark.
enum class AppAppearance { system, light, dark };

namespace AppAppearances {
QString rawValue(AppAppearance appearance);
std::optional<AppAppearance> fromRawValue(const QString& raw);
QList<AppAppearance> allCases();

// "System", "Light" or "Dark" in the interface language.
QString title(AppAppearance appearance);

// The palette each forced appearance uses (meant for the Fusion style).
QPalette lightPalette();
QPalette darkPalette();

// Whether a palette is a dark one: its window background is darker than
// mid-grey. Qt has no colour-scheme query, so every colour choice asks this.
bool isDark(const QPalette& palette);

// Sets the whole application's palette: the desktop's own for system, else
// the light or dark one. Does nothing without a QGuiApplication.
void apply(AppAppearance appearance);
} // namespace AppAppearances
