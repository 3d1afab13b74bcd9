/*
 * Packs the strokes of positive width into consecutive slots with running outer edges.
 */
#include "render/style/strokes.h"

namespace render::style {

strokes::strokes(const settings::style_params& p) {
  for (int i = 0; i < 4; ++i) {
    if (p.stroke_width[i] <= 0) continue;
    color[count] = plain_color(p.stroke_color[i]);
    // Widths 2, 0, 3, 0 give edges 0, 2, 5 and count 2.
    edge[count + 1] = edge[count] + p.stroke_width[i];
    ++count;
  }
}

}  // namespace render::style
