// The glows: opacity over a distance x from where the glow starts (outer:
// beyond the outline or the last stroke's outer edge; inner: inward from the
// outline). Full opacity up to x = spread (Spread percent of Size), then a
// Gaussian fall to 0 at x = Size with sigma = (Size - spread) / 3, shifted
// and scaled so that it reaches 0 exactly there:
//   a(x) = opacity * (exp(-(x - spread)^2 / (2 sigma^2)) - exp(-4.5)) / (1 - exp(-4.5))
// Size 0 is off. A contour f (contour.h) reshapes the fall-off: the opacity
// is opacity * f(a(x) / opacity) for x < Size (f(1) up to the spread), and 0
// from Size on, where the glow ends whatever f(0) is. These are the precise
// glows (Technique 1); the softer ones, the default, blur the coverage
// instead (soft_glow.h): glow::outer and glow::inner are off for them, and
// the layers below stand for either.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include <cmath>

#include "render/style/blend.h"
#include "render/style/effects.h"
#include "render/style/soft_glow.h"
#include "render/style/style_math.h"
#include "settings/style_params.h"

namespace render::style {

struct glow {
  bool on = false;
  double size = 0, spread = 0;
  double opacity = 0;  // 0..1
  bgr_color color = 0;
  static constexpr int fall_steps = 1024;
  double steps_per_pixel = 0;  // the fall-off's table steps per pixel of it
  double top = 0;              // the opacity up to the spread
  // With a contour other than linear, f of the fall-off per step.
  std::shared_ptr<const std::vector<double>> shaped;

  static glow outer(const settings::style_params& p);
  static glow inner(const settings::style_params& p);

  // The opacity at distance x from the glow's start (x <= 0: full); the
  // fall-off read from a table of 1024 steps, linearly between them.
  double alpha(double x) const {
    if (x <= spread) return top;
    if (x >= size) return 0.0;
    const double f = (x - spread) * steps_per_pixel;
    const int i = std::min(int(f), fall_steps - 2);
    const double t = f - i;
    const std::vector<double>& table = shaped ? *shaped : fall_table();
    return opacity * (table[std::size_t(i)] * (1 - t) + table[std::size_t(i) + 1] * t);
  }

  static const std::vector<double>& fall_table();  // the Gaussian fall-off from 1 to 0
};

// The outer glow as a layer: over what lies beneath, by Outer Glow Blend,
// beyond the outward strokes' outer edge (x = -strokes - delta).
class outer_glow_layer {
 public:
  static constexpr settings::effect_group group = settings::effect_group::outer_glow;
  static constexpr delta_side side = delta_side::beyond_strokes;

  explicit outer_glow_layer(const effect_setup& s)
      : g_(glow::outer(s.in.style)), soft_(soft_glow::outer(s.in.style)), w_(s.stroke_total),
        color_(rgba::opaque(g_.color)), blend_(blend_of(s.in.style.outer_glow_blend)) {}
  const glow& fall() const { return g_; }

  effect_traits traits() const {
    effect_traits t;
    if (soft_.on) {
      // A raster laid over the shadow (pixel_context::shadow, which the
      // zones key by its level): the field holds delta exactly a pixel
      // beyond the grown edge.
      t.on = true;
      t.outside = w_ + soft_.grow + 2;
      t.margins = margins_all_round(int(std::ceil(w_ + soft_.grow + soft_.reach())) + 1);
      return t;
    }
    t.on = g_.on;
    if (!t.on) return t;
    t.breaks = {-w_ - g_.spread, -w_ - g_.size};
    t.smooth = {{-w_ - g_.size, -w_ - g_.spread}};
    t.outside = w_ + g_.size;
    t.margins = margins_all_round(int(std::ceil(w_ + g_.size)) + 1);
    return t;
  }
  [[gnu::always_inline]] void apply(rgba& v, double delta, const pixel_context&) const {
    if (g_.on) v = blend_over(blend_, color_, g_.alpha(-w_ - delta), v);
  }
  // The glow over beneath at the mean opacity of three points, delta0 and
  // delta0 +- h, the outer two weighing side each: where the layers are
  // linear in the glow's opacity, the three-point rule of the pixel.
  [[gnu::always_inline]] rgba three_point(double delta0, double h, double side, const rgba& beneath) const {
    const double x = -w_ - delta0;
    const double alpha = g_.alpha(x) * (1 - 2 * side) + (g_.alpha(x + h) + g_.alpha(x - h)) * side;
    return blend_over(blend_, color_, alpha, beneath);
  }

 private:
  glow g_;
  soft_glow soft_;
  double w_;
  rgba color_;  // opaque
  blend_mode blend_;
};

// The inner glow as a layer: over the letters' fill by Inner Glow Blend,
// inward from the outline (x = delta).
class inner_glow_layer {
 public:
  static constexpr settings::effect_group group = settings::effect_group::inner_glow;
  static constexpr delta_side side = delta_side::letters;

  explicit inner_glow_layer(const effect_setup& s)
      : g_(glow::inner(s.in.style)), soft_(soft_glow::inner(s.in.style)), color_(rgba::opaque(g_.color)),
        blend_(blend_of(s.in.style.inner_glow_blend)) {}

  effect_traits traits() const {
    effect_traits t;
    if (soft_.on) {
      // A raster's level inside the letters (pixel_context::inner_glow).
      t.on = true;
      t.inside = soft_.grow + 2;
      t.reads_levels = {{0, std::numeric_limits<double>::infinity()}};
      return t;
    }
    t.on = g_.on;
    if (!t.on) return t;
    t.breaks = {g_.spread, g_.size};
    t.smooth = {{g_.spread, g_.size}};
    t.inside = g_.size;
    return t;
  }
  [[gnu::always_inline]] void apply(rgba& v, double delta, const pixel_context& c) const {
    if (g_.on) v = blend_over(blend_, color_, g_.alpha(delta), v);
    thread_local blend_memo memo;
    if (soft_.on && c.inner_glow > 0) v = blend_over(memo, blend_, color_, c.inner_glow, v);
  }

 private:
  glow g_;
  soft_glow soft_;
  rgba color_;  // opaque
  blend_mode blend_;
};

}  // namespace render::style
