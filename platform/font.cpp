#include "platform/font.h"

#include <algorithm>
#include <cmath>

#include <QFont>

namespace platform {

namespace {

// Fonts larger than this would only ever be measured as too big; capping the
// pixel size keeps the glyph rasteriser out of gigabyte territory.
constexpr int max_pixel_size = 8192;

}  // namespace

QFont to_qfont(const font_spec& face, int letter_spacing) {
  QFont f(face.name);
  // A size in points at 96 pixels per inch; the pixel size is set directly so
  // that every canvas, on screen or off, draws the same glyphs.
  const double pts = face.size == 0 ? 8.0 : std::abs(static_cast<double>(face.size));
  const int px = static_cast<int>(std::lround(std::min(pts * 96.0 / 72.0, double(max_pixel_size))));
  f.setPixelSize(std::max(px, 1));
  f.setBold(face.style & font_style::bold);
  f.setItalic(face.style & font_style::italic);
  f.setUnderline(face.style & font_style::underline);
  f.setStrikeOut(face.style & font_style::strike_out);
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setKerning(true);
  if (letter_spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letter_spacing);
  return f;
}

font_spec scaled_font(const font_spec& face, double ratio) {
  if (ratio == 1.0) return face;
  font_spec f = face;
  const double size = face.size == 0 ? 8.0 : double(face.size);
  // Far beyond what to_qfont draws, and within an int.
  f.size = static_cast<int>(std::lround(std::clamp(size * ratio, -1e6, 1e6)));
  return f;
}

font_spec from_qfont(const QFont& font, bgr_color color) {
  font_spec s;
  s.name = font.family();
  if (font.pointSize() > 0)
    s.size = font.pointSize();
  else if (font.pixelSize() > 0)
    s.size = static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
  s.style = static_cast<std::uint8_t>((font.bold() ? font_style::bold : 0) | (font.italic() ? font_style::italic : 0) |
                                      (font.underline() ? font_style::underline : 0) |
                                      (font.strikeOut() ? font_style::strike_out : 0));
  s.color = color;
  return s;
}

}  // namespace platform
