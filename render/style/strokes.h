// The strokes: up to four bands about the outline, each on a side by its
// Position, stacking away from the outline in their order.
//
// Outward (Position 0 outside, and the outer half of 1 centred): band i
// covers -edge[i + 1] <= delta < -edge[i], with edge[0] = 0 and edge[i + 1] =
// edge[i] + its width (half the width for a centred one).
// Inward (Position 2 inside, and the inner half of a centred one): band i
// covers inward_edge[i] <= delta < inward_edge[i + 1], from inward_edge[0] = 0
// the same way.
// A stroke of width 0 is off and takes no room. Its paint is its colour
// (Fill 0), the gradient (1) or the inside fill (2, the inside bitmap where
// there is one).
#pragma once

#include "render/style/style_math.h"
#include "settings/style_params.h"

namespace render::style {

enum class stroke_fill : int { color = 0, gradient = 1, inside = 2 };

struct stroke_bands_of_side {
  int count = 0;
  double edge[5] = {};  // edge[count]: the far edge of the last
  bgr_color color[4] = {};
  stroke_fill fill[4] = {};

  double total() const { return edge[count]; }
  // The band at distance u from the outline, for 0 <= u < total().
  int index_at(double u) const {
    for (int i = 0; i + 1 < count; ++i)
      if (u <= edge[i + 1]) return i;
    return count - 1;
  }
  bool any(stroke_fill f) const {
    for (int i = 0; i < count; ++i)
      if (fill[i] == f) return true;
    return false;
  }
};

struct strokes {
  stroke_bands_of_side out, in;  // outward and inward
  // The outward bands by their old names.
  int count = 0;
  double edge[5] = {};
  bgr_color color[4] = {};

  explicit strokes(const settings::style_params& p);

  double total() const { return out.total(); }
  double inward_total() const { return in.total(); }
  // The outward stroke at delta, for -total() <= delta < 0.
  int index_at(double delta) const { return out.index_at(-delta); }
  // Whether any stroke is painted with f.
  bool any(stroke_fill f) const { return out.any(f) || in.any(f); }
};

// How far the strokes reach beyond the outline, in pixels.
inline double strokes_reach(const settings::style_params& p) { return strokes(p).total(); }

}  // namespace render::style
