/*
 * Splits a glow's size into growth and blur, then builds its level map from the distance field:
 * grown coverage, blurred, then reshaped by the contour.
 */
#include "render/style/soft_glow.h"

#include "render/style/blur.h"
#include "render/style/grow.h"

namespace render::style {

namespace {

soft_glow make(const glow_keys& k) {
  soft_glow g;
  g.on = k.size > 0 && k.opacity > 0 && k.technique == settings::glow_technique::softer;
  // Size 30 at Spread 40 grows 12 px, leaving sigma 6; Spread 100 leaves no blur.
  g.grow = k.size * k.spread / 100.0;
  g.sigma = (k.size - g.grow) / 3;
  g.opacity = k.opacity / 100.0;
  g.color = plain_color(k.color);
  g.contour = k.contour;
  return g;
}

}  // namespace

soft_glow soft_glow::outer(const settings::style_params& p) { return make(glow_keys::outer(p)); }
soft_glow soft_glow::inner(const settings::style_params& p) { return make(glow_keys::inner(p)); }

double soft_glow::reach() const { return on ? blur_reach(sigma) : 0.0; }

bool build_soft_glow(const soft_glow& g, bool outer, const signed_distance& field, double strokes, bool smooth,
                     int threads, progress& p, shadow_map& map) {
  level_plane levels;
  // Delta falls outward, so growing lowers the outer edge past the strokes and raises the inner
  // one into the letters.
  const double edge = outer ? -strokes - g.grow : g.grow;
  if (!grown_coverage(field, edge, smooth, !outer, threads, p, levels)) return false;
  if (!map.build_blurred(std::move(levels), field.width(), field.height(), g.sigma, g.opacity, 0, 0, threads, p))
    return false;
  map.shape(g.contour);
  return true;
}

}  // namespace render::style
