// The glows: opacity over a distance x from where the glow starts (outer:
// beyond the outline or the last stroke's outer edge; inner: inward from the
// outline). Full opacity up to x = spread (Spread percent of Size), then a
// Gaussian fall to 0 at x = Size with sigma = (Size - spread) / 3, shifted
// and scaled so that it reaches 0 exactly there:
//   a(x) = opacity * (exp(-(x - spread)^2 / (2 sigma^2)) - exp(-4.5)) / (1 - exp(-4.5))
// Size 0 is off. A contour f (contour.h) reshapes the fall-off: the opacity
// is opacity * f(a(x) / opacity) for x < Size (f(1) up to the spread), and 0
// from Size on, where the glow ends whatever f(0) is.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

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

// How far the outer glow reaches beyond the outline, strokes included.
double outer_glow_reach(const settings::style_params& p);

}  // namespace render::style
