/*
 * Picks a tone's light or dark colour to suit a palette.
 */
#include "reader/Tone.h"

#include "state/AppAppearance.h"

QColor Tone::resolve(const QPalette& palette) const { return resolve(AppAppearances::isDark(palette)); }
