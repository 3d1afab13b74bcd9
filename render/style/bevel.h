// Bevel and emboss: lighting from a height h(delta) that rises towards the
// inside over the slope, then stays flat.
//
// Slope ranges (S = Size): inner bevel 0..S; outer bevel -S..0; emboss
// -S/2..S/2; pillow emboss 0..S/2 rising and -S/2..0 falling (the outline a
// groove). Over a slope of width w, with v = u / w the position across it,
// the slope dh/du is
//   smooth:       (pi / 2) cos(pi v / 2)      (rounded, flat at the top)
//   chisel hard:  1                           (sharp ridges at both ends)
//   chisel soft:  1.5 (1 - (2v - 1)^2)        (ridges rounded off)
// each rising by w in all, times Depth / 100. Soften blurs h along delta
// with a Gaussian of sigma = Soften / 2.
//
// Lighting: grad h = h'(delta) (nx, ny) with (nx, ny) the unit gradient of
// delta. With y up, the normal is N = (-hx, -hy, 1) / |.|, the light
// L = (cos A cos E, sin A cos E, sin E), s = max(N.L, 0), and the shade maps
// s = sin E (flat) to 1/2: s / sin E / 2 below, 1/2 + (s - sin E) / (1 - sin E)
// / 2 above. Above 1/2 the pixel is screened towards the highlight colour by
// 2 (shade - 1/2) Highlight Opacity; below, multiplied towards the shade
// colour by 2 (1/2 - shade) Shade Opacity. Highlight Blend and Shade Blend
// put other modes in place of screen and multiply (blend.h, kept to the
// letters' coverage).
// Bevel Contour reshapes the height over the slopes before it is lit
// (bevel::reshape).
#pragma once

#include <vector>

#include "render/style/blend.h"
#include "render/style/contour.h"
#include "render/style/effects.h"
#include "render/style/style_math.h"
#include "settings/style_params.h"

namespace render::style {

class bevel {
 public:
  explicit bevel(const settings::style_params& p);

  bool on() const { return on_; }
  // Where the lighting changes: delta from low() to high(); the ends and
  // ridges of the slopes are the places where it may jump.
  double low() const { return low_; }
  double high() const { return high_; }
  const std::vector<double>& ridges() const { return ridges_; }

  // Lights c (premultiplied) at delta, where the gradient of delta is
  // (nx, ny) in image coordinates (y down).
  rgba light(const rgba& c, double delta, double nx, double ny) const;
  // The layer over count points: each v[i] lit where deltas[i] lies in
  // low()..high(), by light() at that delta and gradient, four at a time
  // where the lights are screen and multiply (bevel_lanes.cpp), the same
  // results.
  void light_all(int count, const double* deltas, const double* nx, const double* ny, rgba* v) const;

  // dh/d(delta), Depth included.
  double slope(double delta) const;

 private:
  double raw_slope(double delta) const;
  void light_lanes(const double* deltas, const double* nx, const double* ny, rgba* v) const;
  friend struct light_kernels;
  void reshape(contour_kind k);

  bool on_ = false;
  settings::bevel_style style_ = settings::bevel_style::none;
  settings::bevel_technique technique_ = settings::bevel_technique::smooth;
  double size_ = 0, depth_ = 1, inv_size_ = 1;
  double low_ = 0, high_ = 0;
  std::vector<double> ridges_;
  double lx_ = 0, ly_ = 0, lz_ = 1;  // y up
  rgba highlight_, shade_;            // opaque colours
  rgba highlight_unit_, shade_unit_;  // the same over 255
  double highlight_opacity_ = 0, shade_opacity_ = 0;
  blend_mode highlight_blend_ = blend_mode::screen, shade_blend_ = blend_mode::multiply;
  // With Soften: the blurred slope every 1/32 pixel from low_.
  std::vector<double> table_;
  static constexpr double fine_steps = 256;
  // The slope and 1 / sqrt(slope^2 + 1), interleaved, every 1/256 pixel from
  // low_ (empty where the slope jumps: an unsoftened pillow emboss).
  std::vector<double> fine_;
};

// The bevel as a layer: it lights what lies beneath it over its slopes,
// reading delta's gradient there, and draws nothing where nothing lies.
class bevel_layer {
 public:
  static constexpr settings::effect_group group = settings::effect_group::bevel;
  static constexpr delta_side side = delta_side::anywhere;

  explicit bevel_layer(const effect_setup& s) : b_(s.in.style) {}
  const bevel& lights() const { return b_; }

  effect_traits traits() const {
    effect_traits t;
    t.on = b_.on();
    if (!t.on) return t;
    t.breaks = b_.ridges();
    t.smooth = {{b_.low(), b_.high()}};
    t.lit = {b_.low(), b_.high()};
    t.inside = b_.high(), t.outside = -b_.low();
    // The light it lays on the background beyond the outline.
    if (b_.low() < 0) t.margins = margins_all_round(int(std::ceil(-b_.low())) + 1);
    return t;
  }
  [[gnu::always_inline]] void apply(rgba& v, double delta, const pixel_context& c) const {
    if (b_.on() && delta >= b_.low() && delta <= b_.high()) v = b_.light(v, delta, c.nx, c.ny);
  }

 private:
  bevel b_;
};

}  // namespace render::style
