#include "render/style/glow.h"

#include "render/style/contour.h"

namespace render::style {

namespace {

glow make(int size, int spread, bgr_color color, int opacity, int contour_value,
          settings::glow_technique technique) {
  glow g;
  g.on = size > 0 && opacity > 0 && technique == settings::glow_technique::precise;
  g.size = size;
  g.spread = size * spread / 100.0;
  g.opacity = opacity / 100.0;
  g.color = plain_color(color);
  if (g.size > g.spread) g.steps_per_pixel = (glow::fall_steps - 1) / (g.size - g.spread);
  g.top = g.opacity;
  const contour_kind k = contour_of(contour_value);
  if (k != contour_kind::linear) {
    g.top = g.opacity * contour(k, 1.0);
    auto table = std::make_shared<std::vector<double>>(glow::fall_table());
    for (double& v : *table) v = contour(k, v);
    g.shaped = std::move(table);
  }
  return g;
}

}  // namespace

glow glow::outer(const settings::style_params& p) {
  return make(p.outer_glow_size, p.outer_glow_spread, p.outer_glow_color, p.outer_glow_opacity, p.outer_glow_contour,
              p.outer_glow_technique);
}

glow glow::inner(const settings::style_params& p) {
  return make(p.inner_glow_size, p.inner_glow_spread, p.inner_glow_color, p.inner_glow_opacity, p.inner_glow_contour,
              p.inner_glow_technique);
}

const std::vector<double>& glow::fall_table() {
  static const std::vector<double> table = [] {
    std::vector<double> t(fall_steps);
    const double tail = det_exp(-4.5);
    for (int i = 0; i < fall_steps; ++i) {
      const double v = double(i) / (fall_steps - 1);  // 0..1, sigma = 1/3 of it
      t[std::size_t(i)] = (det_exp(-4.5 * v * v) - tail) / (1.0 - tail);
    }
    return t;
  }();
  return table;
}

}  // namespace render::style
