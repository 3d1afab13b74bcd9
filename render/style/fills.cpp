/*
 * Gives the colour of a fill at an output pixel. The gradient projects the point onto its
 * direction and mixes two colours, while sample_fill wraps the point into a tile. fill_row does
 * the same lookup for one row, fixing the tile row once and then stepping the column in at().
 */
#include "render/style/fills.h"

#include <algorithm>

namespace render::style {

gradient::gradient(const settings::style_params& p, double x0, double y0, double x1, double y1)
    : c1_(plain_color(p.inside_gradient_color_1)), c2_(plain_color(p.inside_gradient_color_2)) {
  ux_ = det_cos_deg(p.inside_gradient_angle);
  uy_ = -det_sin_deg(p.inside_gradient_angle);  // y down
  const double xs[2] = {x0, x1}, ys[2] = {y0, y1};
  double hi = -1e300, lo = 1e300;
  for (double x : xs)
    for (double y : ys) {
      const double d = x * ux_ + y * uy_;
      hi = std::max(hi, d), lo = std::min(lo, d);
    }
  // At angle 90 the direction is (0, -1), so a box from y = 10 to 30 has top_ -10 and range_ 20,
  // and y = 15 gives t = 0.25.
  top_ = hi;
  range_ = hi - lo > 0 ? hi - lo : 1.0;
}

rgba gradient::at(double x, double y) const {
  const double t = std::clamp((top_ - (x * ux_ + y * uy_)) / range_, 0.0, 1.0);
  return mix(c1_, c2_, t);
}

bgr_color sample_fill(const fill_source& f, int x, int y, int anchor_x, int anchor_y) {
  if (!f.bitmap) return f.color;
  const int tw = std::max(f.tile_width, 1), th = std::max(f.tile_height, 1);
  // The remainder keeps the dividend's sign: x = 1 with anchor 4 and tile 10 gives -3, moved to 7.
  int u = (x - anchor_x) % tw, v = (y - anchor_y) % th;
  if (u < 0) u += tw;
  if (v < 0) v += th;
  const bgr_color c = f.bitmap->pixel(u, v);
  return c == platform::colors::invalid ? f.color : c & 0xFFFFFF;
}

fill_row::fill_row(const fill_source& f, int y, int anchor_x, int anchor_y) : f_(f) {
  if (!f.bitmap) {
    one_ = true, color_ = f.color;
    return;
  }
  tw_ = std::max(f.tile_width, 1);
  const int th = std::max(f.tile_height, 1);
  // The column for x = 0, matching the initial x_, from which at() counts its steps.
  u_ = (0 - anchor_x) % tw_;
  if (u_ < 0) u_ += tw_;
  v_ = (y - anchor_y) % th;
  if (v_ < 0) v_ += th;
  // One colour over the row of the tile the row reads: every x gives it.
  const auto at_u = [&](int u) {
    const bgr_color c = f.bitmap->pixel(u, v_);
    return c == platform::colors::invalid ? f.color : c & 0xFFFFFF;
  };
  color_ = at_u(0);
  one_ = true;
  for (int u = 1; u < tw_ && one_; ++u) one_ = at_u(u) == color_;
}

}  // namespace render::style
