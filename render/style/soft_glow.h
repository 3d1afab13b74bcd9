// The softer glows (Technique 0, the default): the letters' coverage grown
// by Spread percent of Size, then blurred by a Gaussian of
// sigma = (Size - grown) / 3 (blur.h), at the glow's colour and opacity.
//   outer: the coverage of the letters and their strokes, grown outward;
//          it lies under the strokes, over the shadow.
//   inner: the inverse coverage (what is not letters), grown inward; it
//          lies over the letters' fill, under the bevel's light.
// As a blur of the shape, not a fall-off by distance, it has no creases
// between close letters (glow.h's precise glows do). The glow's contour
// reshapes its level and its blend mode lays it, as for the precise glows.
#pragma once

#include "render/progress.h"
#include "render/style/shadow.h"
#include "render/style/signed_distance.h"
#include "render/style/style_math.h"
#include "settings/style_params.h"

namespace render::style {

// One glow's keys, the outer's or the inner's: what both techniques are
// made from.
struct glow_keys {
  int size = 0, spread = 0;  // px, percent of size
  bgr_color color = 0;
  int opacity = 0, contour = 0;
  settings::glow_technique technique{};

  static glow_keys outer(const settings::style_params& p) {
    return {p.outer_glow_size, p.outer_glow_spread,  p.outer_glow_color,
            p.outer_glow_opacity, p.outer_glow_contour, p.outer_glow_technique};
  }
  static glow_keys inner(const settings::style_params& p) {
    return {p.inner_glow_size, p.inner_glow_spread,  p.inner_glow_color,
            p.inner_glow_opacity, p.inner_glow_contour, p.inner_glow_technique};
  }
};

struct soft_glow {
  bool on = false;
  double grow = 0;   // Spread percent of Size, in pixels
  double sigma = 0;  // (Size - grow) / 3; 0 leaves the grown coverage sharp
  double opacity = 0;  // 0..1
  bgr_color color = 0;
  int contour = 0;  // reshapes the blurred level (contour.h), as the shadow's does

  static soft_glow outer(const settings::style_params& p);
  static soft_glow inner(const settings::style_params& p);
  // How far beyond the grown edge the blur spreads it.
  double reach() const;
};

// The glow's levels over the field (0..65535, map.level() its opacity):
// the coverage grown from edge, the strokes' outer edge -strokes for the
// outer glow, the outline for the inner one. false when progress said stop.
bool build_soft_glow(const soft_glow& g, bool outer, const signed_distance& field, double strokes, bool smooth,
                     int threads, progress& p, shadow_map& map);

}  // namespace render::style
