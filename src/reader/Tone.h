#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

// A colour in two appearances: 0x00RRGGBB for light in the low 32 bits and for
// dark in the high 32 bits, so a tone is one plain number that compares and
// hashes as such.
struct Tone {
    quint64 value = 0;

    constexpr Tone() = default;
    constexpr explicit Tone(quint64 packed) : value(packed) {}
    constexpr Tone(quint32 light, quint32 dark) : value((quint64(dark & 0xFFFFFFu) << 32) | (light & 0xFFFFFFu)) {}

    constexpr quint32 light() const { return quint32(value & 0xFFFFFFu); }
    constexpr quint32 dark() const { return quint32((value >> 32) & 0xFFFFFFu); }

    // The opaque sRGB colour for one appearance.
    QColor resolve(bool dark) const { return QColor::fromRgb(QRgb(0xFF000000u | (dark ? this->dark() : light()))); }
    // For the appearance the palette shows.
    QColor resolve(const QPalette& palette) const;

    friend constexpr bool operator==(Tone, Tone) = default;
};

// The tones the reading text and the panes are drawn in.
namespace Tones {
inline constexpr Tone blue{0x1D4F9C, 0x8AB4F8};
inline constexpr Tone purple{0x6A3AA6, 0xC8A8F7};
inline constexpr Tone matnPaper{0xFBF4E6, 0x2A2418};
inline constexpr Tone paperA{0xEEF3FB, 0x1A2230};
inline constexpr Tone paperB{0xE8F3F5, 0x17262A};
inline constexpr Tone paperC{0xF3EEFA, 0x241D30};
inline constexpr Tone paperD{0xF9EEF5, 0x2B1C28};
inline constexpr Tone paperE{0xEEF5EC, 0x1B261C};
inline constexpr Tone paperF{0xFBF1E8, 0x302219};
inline constexpr Tone matnRed{0xA3201C, 0xFF8F85};
inline constexpr Tone note{0xC2570A, 0xFFB067};
inline constexpr Tone highlight{0xFFE066, 0x8A6D00};
} // namespace Tones
