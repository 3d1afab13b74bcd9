// The letters as polygons: the text's glyph outlines, their curves
// flattened finely, in output pixels; and the colours of the glyphs that a
// font draws in colours of its own (emoji).
#pragma once

#include <cstdint>
#include <vector>

namespace render::style {

struct outline_point {
  double x = 0, y = 0;
  bool operator==(const outline_point&) const = default;
};

// The colour glyphs' own colours over a box of the output: each pixel 0
// where none shows, else its opacity << 24 | its colour (0x00BBGGRR): the
// glyphs' mean opacity over the pixel (1..255), and their premultiplied
// colours there divided by it.
struct glyph_colors {
  int x = 0, y = 0, width = 0, height = 0;  // the box, in output pixels
  std::vector<std::uint32_t> pixels;        // rows of width

  bool empty() const { return pixels.empty(); }
  // The colour at output pixel (px, py), 0 outside the box.
  std::uint32_t at(int px, int py) const {
    if (px < x || py < y || px >= x + width || py >= y + height) return 0;
    return pixels[std::size_t(py - y) * std::size_t(width) + std::size_t(px - x)];
  }
};

struct letter_outline {
  int width = 0, height = 0;  // the output's size in pixels
  // Closed polygons (the last point joins the first), filled by the nonzero
  // winding rule, as Qt fills text; they may overlap. A colour glyph's are
  // its silhouette's, the level 127.5 of its opacity.
  std::vector<std::vector<outline_point>> contours;
  // How many times each contour is drawn over itself (a glyph the text
  // places many times at one place, as stacked marks are), counted so in
  // the winding; empty: each once.
  std::vector<int> counts;
  int count(std::size_t c) const { return counts.empty() ? 1 : counts[c]; }
  glyph_colors colors;  // empty when the text has no colour glyph
};

}  // namespace render::style
