/*
 * Turns the user's glow keys into the numbers that glow::alpha reads per pixel. Percentages become
 * pixels and fractions, and the fall-off comes from one Gaussian table built on first use. A
 * contour other than linear gives the glow its own reshaped table.
 */
#include "render/style/glow.h"

#include "render/style/contour.h"

namespace render::style {

namespace {

glow make(const glow_keys& keys) {
  glow g;
  g.on = keys.size > 0 && keys.opacity > 0 && keys.technique == settings::glow_technique::precise;
  g.size = keys.size;
  g.spread = keys.size * keys.spread / 100.0;
  g.opacity = keys.opacity / 100.0;
  g.color = plain_color(keys.color);
  // Size 10 with spread 20% starts the fall at 2, so 1023 / 8 = 127.875 steps a pixel. At spread
  // 100% it stays 0, as alpha returns before using it.
  if (g.size > g.spread) g.steps_per_pixel = (glow::fall_steps - 1) / (g.size - g.spread);
  g.top = g.opacity;
  const contour_kind k = contour_of(keys.contour);
  if (k != contour_kind::linear) {
    g.top = g.opacity * contour(k, 1.0);
    // Reshapes a copy, because the Gaussian table is shared by every glow.
    auto table = std::make_shared<std::vector<double>>(glow::fall_table());
    for (double& v : *table) v = contour(k, v);
    g.shaped = std::move(table);
  }
  return g;
}

}  // namespace

glow glow::outer(const settings::style_params& p) { return make(glow_keys::outer(p)); }
glow glow::inner(const settings::style_params& p) { return make(glow_keys::inner(p)); }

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
