// The letters as polygons: the text's glyph outlines, their curves
// flattened finely, in output pixels.
#pragma once

#include <vector>

namespace render::style {

struct outline_point {
  double x = 0, y = 0;
  bool operator==(const outline_point&) const = default;
};

struct letter_outline {
  int width = 0, height = 0;  // the output's size in pixels
  // Closed polygons (the last point joins the first), filled by the nonzero
  // winding rule, as Qt fills text; they may overlap.
  std::vector<std::vector<outline_point>> contours;
  // How many times each contour is drawn over itself (a glyph the text
  // places many times at one place, as stacked marks are), counted so in
  // the winding; empty: each once.
  std::vector<int> counts;
  int count(std::size_t c) const { return counts.empty() ? 1 : counts[c]; }
};

}  // namespace render::style
