#include "render/style/glow.h"

#include "render/style/strokes.h"

namespace render::style {

namespace {

glow make(int size, int spread, TColor color, int opacity) {
  glow g;
  g.on = size > 0 && opacity > 0;
  g.size = size;
  g.spread = size * spread / 100.0;
  g.opacity = opacity / 100.0;
  g.color = plain_color(color);
  return g;
}

}  // namespace

glow glow::outer(const settings::style_params& p) {
  return make(p.outer_glow_size, p.outer_glow_spread, p.outer_glow_color, p.outer_glow_opacity);
}

glow glow::inner(const settings::style_params& p) {
  return make(p.inner_glow_size, p.inner_glow_spread, p.inner_glow_color, p.inner_glow_opacity);
}

double glow::alpha(double x) const {
  if (x <= spread) return opacity;
  if (x >= size) return 0.0;
  static const double tail = det_exp(-4.5);
  const double v = (x - spread) / (size - spread);  // 0..1, sigma = 1/3 of it
  return opacity * ((det_exp(-4.5 * v * v) - tail) / (1.0 - tail));
}

double outer_glow_reach(const settings::style_params& p) {
  const glow g = glow::outer(p);
  return strokes_reach(p) + (g.on ? g.size : 0.0);
}

}  // namespace render::style
