// A font as the program holds it: face name, size in points, the style flags
// and a colour. Drawing turns it into a QFont without antialiasing, so that a
// glyph on a canvas is made only of the font colour and the background.
#pragma once

#include <cstdint>

#include <QString>

#include "platform/color.h"

class QFont;

namespace platform {

// The style flags, bits of font_spec::style.
namespace font_style {
inline constexpr std::uint8_t bold = 1;
inline constexpr std::uint8_t italic = 2;
inline constexpr std::uint8_t underline = 4;
inline constexpr std::uint8_t strike_out = 8;
}  // namespace font_style

struct font_spec {
  QString name = QStringLiteral("MS Sans Serif");
  int size = 8;  // points; a negative size is a cell height in points
  std::uint8_t style = 0;
  bgr_color color = colors::window_text;

  bool operator==(const font_spec&) const = default;
};

// The font to draw with, at 96 pixels per inch. A face that does not exist
// falls back to the platform's nearest match; sizes are kept within what a
// canvas can sensibly draw. letter_spacing pixels are added after each
// character (negative ones draw the characters closer).
QFont to_qfont(const font_spec& face, int letter_spacing = 0);

// The face at ratio times its size, rounded to whole points (a size of 0 is
// taken as the 8 points it draws at); a ratio of 1 gives face unchanged.
// Surfaces of a screen's device pixels draw their text with it.
font_spec scaled_font(const font_spec& face, double ratio);

// A font chosen in a dialog, as the program holds it (colour as given).
font_spec from_qfont(const QFont& font, bgr_color color);

}  // namespace platform
