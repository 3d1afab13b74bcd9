// The strokes: up to four bands of plain colour outside the outline,
// stacking outward. Stroke i covers -edge[i + 1] <= delta < -edge[i], with
// edge[0] = 0 and edge[i + 1] = edge[i] + its width; a stroke of width 0 is
// off and takes no room.
#pragma once

#include "render/style/style_math.h"
#include "settings/style_params.h"

namespace render::style {

struct strokes {
  int count = 0;          // strokes that are on
  double edge[5] = {};    // edge[count]: the outer edge of the last
  bgr_color color[4] = {};

  explicit strokes(const settings::style_params& p);

  double total() const { return edge[count]; }
  // The stroke at delta, for -total() <= delta < 0.
  int index_at(double delta) const {
    for (int i = 0; i + 1 < count; ++i)
      if (-delta <= edge[i + 1]) return i;
    return count - 1;
  }
};

// How far the strokes reach beyond the outline, in pixels.
inline double strokes_reach(const settings::style_params& p) { return strokes(p).total(); }

}  // namespace render::style
