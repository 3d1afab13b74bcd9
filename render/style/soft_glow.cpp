#include "render/style/soft_glow.h"

#include "render/style/blur.h"
#include "render/style/grow.h"

namespace render::style {

namespace {

soft_glow make(int size, int spread, bgr_color color, int opacity, int contour, settings::glow_technique technique) {
  soft_glow g;
  g.on = size > 0 && opacity > 0 && technique == settings::glow_technique::softer;
  g.grow = size * spread / 100.0;
  g.sigma = (size - g.grow) / 3;
  g.opacity = opacity / 100.0;
  g.color = plain_color(color);
  g.contour = contour;
  return g;
}

}  // namespace

soft_glow soft_glow::outer(const settings::style_params& p) {
  return make(p.outer_glow_size, p.outer_glow_spread, p.outer_glow_color, p.outer_glow_opacity, p.outer_glow_contour,
              p.outer_glow_technique);
}

soft_glow soft_glow::inner(const settings::style_params& p) {
  return make(p.inner_glow_size, p.inner_glow_spread, p.inner_glow_color, p.inner_glow_opacity, p.inner_glow_contour,
              p.inner_glow_technique);
}

double soft_glow::reach() const { return on ? blur_reach(sigma) : 0.0; }

bool build_soft_glow(const soft_glow& g, bool outer, const signed_distance& field, double strokes, bool smooth,
                     int threads, progress& p, shadow_map& map) {
  level_plane levels;
  const double edge = outer ? -strokes - g.grow : g.grow;
  if (!grown_coverage(field, edge, smooth, !outer, threads, p, levels)) return false;
  if (!map.build_blurred(std::move(levels), field.width(), field.height(), g.sigma, g.opacity, 0, 0, threads, p))
    return false;
  map.shape(g.contour);
  return true;
}

}  // namespace render::style
