// Colours as the program stores and compares them.
//
// A bgr_color is a 32-bit value laid out 0x00BBGGRR: red in the low byte, then
// green, then blue; the top byte is 0 for a plain colour. A negative value
// names a system colour (a palette role), which is converted only when drawn
// and is stored unchanged. Pixel reads give plain colours, and the invalid
// colour 0xFFFFFFFF for a point outside a surface.
//
// Qt's images hold 0xAARRGGBB; the conversions between the two layouts live
// here and nowhere else.
#pragma once

#include <cstdint>

class QColor;

namespace platform {

using bgr_color = std::int32_t;

namespace colors {

inline constexpr bgr_color black = 0x000000;
inline constexpr bgr_color white = 0xFFFFFF;
inline constexpr bgr_color gray = 0x808080;
inline constexpr bgr_color silver = 0xC0C0C0;
inline constexpr bgr_color red = 0x0000FF;
inline constexpr bgr_color yellow = 0x00FFFF;
inline constexpr bgr_color invalid = static_cast<bgr_color>(0xFFFFFFFFu);

// System colours: the top byte 0x80 and a role index in the low byte.
inline constexpr bgr_color button_face = static_cast<bgr_color>(0x8000000Fu);
inline constexpr bgr_color window_text = static_cast<bgr_color>(0x80000008u);
inline constexpr bgr_color window = static_cast<bgr_color>(0x80000005u);

}  // namespace colors

inline constexpr int red_of(bgr_color c) { return c & 0xFF; }
inline constexpr int green_of(bgr_color c) { return (c >> 8) & 0xFF; }
inline constexpr int blue_of(bgr_color c) { return (c >> 16) & 0xFF; }
inline constexpr bgr_color rgb(int r, int g, int b) {
  return static_cast<bgr_color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The raw pixel of an RGB32 image (0xFFRRGGBB) and back. The engine's codes
// (silver, black, white, grey) read the same in both layouts.
inline constexpr std::uint32_t to_raw(bgr_color c) {
  const auto u = static_cast<std::uint32_t>(c);
  return 0xFF000000u | ((u & 0xFFu) << 16) | (u & 0xFF00u) | ((u >> 16) & 0xFFu);
}
inline constexpr bgr_color from_raw(std::uint32_t p) {
  return static_cast<bgr_color>(((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16));
}

// The plain colour a bgr_color stands for: itself, or the palette colour of a
// system colour.
bgr_color resolve(bgr_color c);
QColor to_qcolor(bgr_color c);
bgr_color from_qcolor(const QColor& c);

}  // namespace platform
