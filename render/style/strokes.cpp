/*
 * Sorts the enabled strokes into outward and inward bands, each stacked on the last, then mirrors
 * the outward side into the flat members.
 */
#include "render/style/strokes.h"

namespace render::style {

namespace {

void add(stroke_bands_of_side& side, double width, bgr_color color, int fill) {
  side.color[side.count] = color;
  side.fill[side.count] = fill >= 0 && fill <= 2 ? stroke_fill(fill) : stroke_fill::color;
  // Edges accumulate: widths 3 then 2 give 0, 3, 5.
  side.edge[side.count + 1] = side.edge[side.count] + width;
  ++side.count;
}

}  // namespace

strokes::strokes(const settings::style_params& p) {
  for (int i = 0; i < 4; ++i) {
    // Skipped strokes leave no gap, so band numbers can differ from setting numbers.
    if (p.stroke_width[i] <= 0) continue;
    const bgr_color c = plain_color(p.stroke_color[i]);
    const double w = p.stroke_width[i];
    switch (p.stroke_position[i]) {
      case 1: add(out, w / 2, c, p.stroke_fill[i]), add(in, w / 2, c, p.stroke_fill[i]); break;
      case 2: add(in, w, c, p.stroke_fill[i]); break;
      default: add(out, w, c, p.stroke_fill[i]); break;
    }
  }
  count = out.count;
  for (int i = 0; i < 5; ++i) edge[i] = out.edge[i];
  for (int i = 0; i < 4; ++i) color[i] = out.color[i];
}

}  // namespace render::style
