// Colours as the program stores and compares them.
//
// A TColor is a 32-bit value laid out 0x00BBGGRR: red in the low byte, then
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

using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clInvalid = static_cast<TColor>(0xFFFFFFFFu);

// System colours: the top byte 0x80 and a role index in the low byte.
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005u);

inline constexpr int red_of(TColor c) { return c & 0xFF; }
inline constexpr int green_of(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr int blue_of(TColor c) { return (c >> 16) & 0xFF; }
inline constexpr TColor rgb(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The raw pixel of an RGB32 image (0xFFRRGGBB) and back. The engine's codes
// (silver, black, white, grey) read the same in both layouts.
inline constexpr std::uint32_t to_raw(TColor c) {
  const auto u = static_cast<std::uint32_t>(c);
  return 0xFF000000u | ((u & 0xFFu) << 16) | (u & 0xFF00u) | ((u >> 16) & 0xFFu);
}
inline constexpr TColor from_raw(std::uint32_t p) {
  return static_cast<TColor>(((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16));
}

// The plain colour a TColor stands for: itself, or the palette colour of a
// system colour.
TColor resolve(TColor c);
QColor to_qcolor(TColor c);
TColor from_qcolor(const QColor& c);

}  // namespace platform
