#include "render/style/layers.h"

#include "render/style/inner_layers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace render::style {

void layers::tabulate_kinds() {
  constexpr double r = 0.70711, step = 1.0 / 16;
  kinds_from_ = -(reach_ + 2);
  kinds_.assign(std::size_t(std::ceil(2 * (reach_ + 2) * 16)), delta_cell{});
  kinds_end_ = double(kinds_.size());
  const double w = strokes_.total();
  const bool broad_glow = outer_.on && outer_.size - outer_.spread >= 3;  // sigma >= 1
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    const double a = kinds_from_ + double(i) * step, b = a + step;
    const bool lit = bevel_.on() && a <= bevel_.high() + r && b >= bevel_.low() - r;
    const auto it = std::upper_bound(breaks_.begin(), breaks_.end(), a - r);
    const bool crossed = it != breaks_.end() && *it < b + r;
    delta_cell& k = kinds_[i];
    if (smooth_ && crossed && !lit && !smooth_within(a - r, b + r)) {
      k.edge = static_cast<std::uint8_t>(1 + (it - breaks_.begin()));
      k.edges = static_cast<std::uint8_t>(std::lower_bound(it, breaks_.end(), b + r) - it);
    }
    if (!lit && (!smooth_ || (!crossed && !smooth_within(a - r, b + r))))
      k.kind = pixel_kind::flat;
    else if (smooth_ && broad_glow && !lit && !crossed && b + r < -w)
      k.kind = pixel_kind::in_glow;
    if (k.kind != pixel_kind::flat || lit || crossed || smooth_within(a - r, b + r) || blend_within(a - r, b + r))
      continue;
    // Constant over the step: at() takes the same branches with the same
    // values for every delta in it.
    const delta_cell z = zone_cell(std::size_t(it - breaks_.begin()), (a + b) / 2);
    k.zone = z.zone, k.reads_shadow = z.reads_shadow, k.reads_inside = z.reads_inside,
    k.reads_outside = z.reads_outside;
  }
  // Each zone's steps, first to last; a zone whose steps are not one run
  // (none is: a fall-off, blend or light only trims a stretch's ends) is
  // left empty, in_zone() then saying no.
  for (std::size_t i = kinds_.size(); i-- > 0;)
    if (kinds_[i].zone != 0) zone_steps_[kinds_[i].zone].first = double(i);
  for (std::size_t i = 0; i < kinds_.size(); ++i)
    if (kinds_[i].zone != 0) zone_steps_[kinds_[i].zone].second = double(i + 1);
  for (int z = 1; z < max_zones; ++z)
    for (auto i = std::size_t(zone_steps_[z].first); i < std::size_t(zone_steps_[z].second); ++i)
      if (kinds_[i].zone != z) {
        zone_steps_[z] = {0, 0};
        break;
      }
  // The same as bounds on a float delta.
  const auto least_meeting = [&](double step) {
    // The least float d with (d - kinds_from_) * 16 >= step: in_zone's f
    // never decreases as d grows, so the floats in a zone are those from
    // the least that reaches its first step to the least that reaches the
    // step beyond its last.
    const auto meets = [&](float d) { return (double(d) - kinds_from_) * 16 >= step; };
    const float inf = std::numeric_limits<float>::infinity();
    float d = float(step / 16 + kinds_from_);
    while (meets(d) && meets(std::nextafter(d, -inf))) d = std::nextafter(d, -inf);
    while (!meets(d)) d = std::nextafter(d, inf);
    return d;
  };
  for (int z = 0; z < max_zones; ++z)
    zone_floats_[z] = {least_meeting(zone_steps_[z].first), least_meeting(zone_steps_[z].second)};
  // The stretches: below the first change, between each two, above the last.
  stretches_.assign(breaks_.size() + 1, delta_cell{});
  for (std::size_t i = 0; i < stretches_.size(); ++i) {
    const double lo = i == 0 ? -1e300 : breaks_[i - 1], hi = i == breaks_.size() ? 1e300 : breaks_[i];
    const bool lit = bevel_.on() && bevel_.low() <= hi && bevel_.high() >= lo;
    if (lit || smooth_within(lo, hi) || blend_within(lo, hi)) continue;
    const double m = i == 0 ? hi - 1 : i == breaks_.size() ? lo + 1 : (lo + hi) / 2;
    stretches_[i] = zone_cell(i, m);
  }
  changes_.assign(breaks_.size(), change{});
  for (std::size_t i = 0; i < breaks_.size(); ++i)
    changes_[i] = {breaks_[i], i == 0 ? -1e300 : breaks_[i - 1], i + 1 == breaks_.size() ? 1e300 : breaks_[i + 1],
                   stretches_[i], stretches_[i + 1], stretches_[i].zone != 0 && stretches_[i + 1].zone != 0};
}

layers::delta_cell layers::zone_cell(std::size_t stretch, double delta) const {
  // Below the strokes it shows the shadow (under a glow at full opacity or
  // none); on a stroke or the letters an opaque colour covers it.
  delta_cell z{};
  z.kind = pixel_kind::flat;
  if (stretch + 1 >= std::size_t(max_zones)) return z;
  // A stroke of the gradient, and the letters under layers that read where
  // the pixel lies, are of no zone: their values are not the key's alone.
  const bool outward = delta < 0 && delta >= -strokes_.total(), inward = delta >= 0 && delta < strokes_.inward_total();
  const stroke_fill fill = outward ? strokes_.out.fill[strokes_.index_at(delta)]
                         : inward  ? strokes_.in.fill[strokes_.in.index_at(delta)]
                                   : stroke_fill::color;
  if ((outward || inward) && fill == stroke_fill::gradient) return z;
  if (delta >= 0 && !inward && inner_extra_) return z;
  z.zone = static_cast<std::uint8_t>(stretch + 1);
  z.reads_shadow = delta < -strokes_.total();
  z.reads_outside = delta >= 0 && std::min(delta, cap_) < o_;
  z.reads_inside = (delta >= 0 && !z.reads_outside) || ((outward || inward) && fill == stroke_fill::inside);
  return z;
}

rgba layers::glow_pixel(double delta0, const pixel_context& c) const {
  constexpr double h2 = 0.15 + 0.2 / 8, side = 1 / (24 * h2);
  static const double h = std::sqrt(h2);
  const double x = -strokes_.total() - delta0;
  const double alpha = outer_.alpha(x) * (1 - 2 * side) + (outer_.alpha(x + h) + outer_.alpha(x - h)) * side;
  return blend_over(outer_blend_, outer_color_, alpha, c.shadow);
}

layers::layers(const style_inputs& in)
    : smooth_(in.style.smooth != 0),
      strokes_(in.style),
      outer_(glow::outer(in.style)),
      inner_(glow::inner(in.style)),
      bevel_(in.style),
      o_(std::max(in.outside_width, 0)),
      t_(std::max(in.transition_width, 0)),
      cap_(std::max(in.max_edge_width, 1)) {
  const double w = strokes_.total();
  outer_color_ = rgba::opaque(outer_.color), inner_color_ = rgba::opaque(inner_.color);
  for (int i = 0; i < 4; ++i) stroke_colors_[i] = rgba::opaque(strokes_.color[i]);
  for (int i = 0; i < 4; ++i) inward_colors_[i] = rgba::opaque(strokes_.in.color[i]);
  const settings::style_params& sp = in.style;
  outer_blend_ = blend_of(sp.outer_glow_blend), inner_blend_ = blend_of(sp.inner_glow_blend);
  overlay_on_ = sp.gradient_overlay != 0 && sp.gradient_overlay_opacity > 0;
  overlay_blend_ = blend_of(sp.gradient_overlay_blend), overlay_alpha_ = sp.gradient_overlay_opacity / 100.0;
  const inner_layers places(sp);
  satin_on_ = places.satin_on(), inner_shadow_on_ = places.inner_shadow_on();
  satin_blend_ = blend_of(sp.satin_blend), satin_alpha_ = sp.satin_opacity / 100.0;
  satin_color_ = rgba::opaque(plain_color(sp.satin_color));
  inner_shadow_blend_ = blend_of(sp.inner_shadow_blend), inner_shadow_alpha_ = sp.inner_shadow_opacity / 100.0;
  inner_shadow_color_ = rgba::opaque(plain_color(sp.inner_shadow_color));
  inner_extra_ = overlay_on_ || satin_on_ || inner_shadow_on_;
  reads_gradient_ = overlay_on_ || strokes_.any(stroke_fill::gradient);
  reads_place_ = inner_extra_ || reads_gradient_;
  // Outward strokes of the inside fill or the gradient read them outside.
  if (strokes_.out.any(stroke_fill::gradient) || strokes_.out.any(stroke_fill::inside))
    fills_from_ = -(strokes_.total() + 1);
  breaks_.push_back(0);
  for (int i = 1; i <= strokes_.count; ++i) breaks_.push_back(-strokes_.edge[i]);
  for (int i = 1; i <= strokes_.in.count; ++i) breaks_.push_back(strokes_.in.edge[i]);
  if (o_ > 0) breaks_.push_back(std::min(o_, cap_));
  if (t_ > 0) breaks_.push_back(std::min(o_ + t_, cap_));
  if (t_ > 0) blend_lo_ = std::min(o_, cap_), blend_hi_ = std::min(o_ + t_, cap_);
  double inside = std::max({o_ + t_, double(in.diffusion_width) + 1, strokes_.inward_total(), places.reach_inside()}),
         outside = w;
  if (outer_.on) {
    breaks_.push_back(-w - outer_.spread);
    breaks_.push_back(-w - outer_.size);
    smooth_zones_.push_back({-w - outer_.size, -w - outer_.spread});
    outside = w + outer_.size;
  }
  if (inner_.on) {
    breaks_.push_back(inner_.spread);
    breaks_.push_back(inner_.size);
    smooth_zones_.push_back({inner_.spread, inner_.size});
    inside = std::max(inside, inner_.size);
  }
  if (bevel_.on()) {
    for (double r : bevel_.ridges()) breaks_.push_back(r);
    smooth_zones_.push_back({bevel_.low(), bevel_.high()});
    inside = std::max(inside, bevel_.high());
    outside = std::max(outside, -bevel_.low());
  }
  std::sort(breaks_.begin(), breaks_.end());
  breaks_.erase(std::unique(breaks_.begin(), breaks_.end()), breaks_.end());
  // A pixel reads delta within 1/sqrt 2 of its centre, and the kinds
  // table decides by sixteenths: beyond the last change by a pixel, every
  // layer is constant.
  reach_inside_ = inside + 1, reach_outside_ = outside + 1;
  reach_ = std::max(reach_inside_, reach_outside_);
  tabulate_kinds();
}

// at(), inlined into the pixel's integration, which calls it for each band.
[[gnu::always_inline]] inline rgba layers::value_at(double delta, const pixel_context& c) const {
  rgba v = c.shadow;
  const double w = strokes_.total();
  if (delta < -w) {
    if (outer_.on) v = blend_over(outer_blend_, outer_color_, outer_.alpha(-w - delta), v);
  } else if (delta < 0) {
    v = stroke_paint(strokes_.out, stroke_colors_, strokes_.index_at(delta), c);
  } else {
    // The fill reads delta capped at the deepest edge width, as the classic
    // depth is.
    const double d = std::min(delta, cap_);
    if (d < o_)
      v = c.outside;
    else if (d < o_ + t_) {
      const double k = (d - o_) / t_;
      v = c.outside * (1 - k);
      v += c.inside * k;
    } else
      v = c.inside;
    if (inner_extra_) {
      v = inner_layers_over(v, delta, c);
    } else if (inner_.on) {
      v = blend_over(inner_blend_, inner_color_, inner_.alpha(delta), v);
    }
    if (delta < strokes_.inward_total()) v = stroke_paint(strokes_.in, inward_colors_, strokes_.in.index_at(delta), c);
  }
  // Off its slopes the bevel lights nothing.
  if (bevel_.on() && delta >= bevel_.low() && delta <= bevel_.high()) v = bevel_.light(v, delta, c.nx, c.ny);
  return v;
}

rgba layers::at(double delta, const pixel_context& c) const { return value_at(delta, c); }

// Bottom to top: the gradient overlay, the satin, the inner glow, the
// inner shadow.
rgba layers::inner_layers_over(rgba v, double delta, const pixel_context& c) const {
  if (overlay_on_) v = blend_over(overlay_blend_, c.gradient, overlay_alpha_, v);
  if (satin_on_) v = blend_over(satin_blend_, satin_color_, satin_alpha_ * c.satin, v);
  if (inner_.on) v = blend_over(inner_blend_, inner_color_, inner_.alpha(delta), v);
  if (inner_shadow_on_) v = blend_over(inner_shadow_blend_, inner_shadow_color_, inner_shadow_alpha_ * c.inner_shadow, v);
  return v;
}

layers::split_kind layers::split(double delta0, const delta_cell& k, double nx, double ny, split_pixel& s) const {
  if (k.edge == 0) return split_kind::none;
  // The step's reach holds every change a spread up to 1/sqrt 2 may cross.
  const double r = (std::fabs(nx) + std::fabs(ny)) / 2;
  if (!(r > 0 && r <= 0.70711)) return split_kind::none;
  // pixel()'s bands are those of the changes in lo..hi.
  const double lo = delta0 - r, hi = delta0 + r;
  std::size_t i = k.edge - 1u;
  int crossed = 0;
  for (std::size_t j = k.edge - 1u; j < std::size_t(k.edge - 1u + k.edges); ++j)
    if (!(breaks_[j] > lo)) i = j + 1;
    else if (breaks_[j] < hi) i = j, ++crossed;
  if (crossed == 0) {
    // Within the stretch above the changes at or below lo.
    s.below = stretches_[i];
    return s.below.zone != 0 ? split_kind::zone : split_kind::none;
  }
  if (crossed != 1) return split_kind::none;
  const change& c = changes_[i];
  const double e = c.at;
  s.below = c.below, s.above = c.above;
  if (s.below.zone == 0 || s.above.zone == 0) return split_kind::none;
  // pixel()'s two bands, read at their middles, which must lie inside the
  // stretches for the zones' values to be theirs.
  const double a = -r, b = e - delta0;
  // Where pixel() finds the fill's blend in a band (and its test says so
  // across delta 0 when there is none), it weighs the band by its moments.
  if (blend_within(delta0 + a, delta0 + b) || blend_within(delta0 + b, delta0 + r)) return split_kind::none;
  s.mid_below = delta0 + (a + b) / 2, s.mid_above = delta0 + (b + r) / 2;
  if (!(c.floor < s.mid_below && s.mid_below < e && e < s.mid_above && s.mid_above < c.ceiling))
    return split_kind::none;
  const pixel_spread spread(nx, ny);
  s.share_below = spread.share(a, b), s.share_above = spread.share(b, r);
  return split_kind::two;
}

rgba layers::pixel(double delta0, const pixel_context& c) const {
  if (!smooth_) return value_at(delta0, c);
  const double r = (std::fabs(c.nx) + std::fabs(c.ny)) / 2;  // the spread's half width
  if (r <= 0) return value_at(delta0, c);
  const double lo = delta0 - r, hi = delta0 + r;
  const auto first = std::upper_bound(breaks_.begin(), breaks_.end(), lo);
  const auto last = std::lower_bound(first, breaks_.end(), hi);
  const bool curved = smooth_within(lo, hi);
  if (first == last && !curved) return value_at(delta0, c);  // linear in delta: the centre is the mean
  if (first == last) {
    // Three points at 0 and +-h matching the moments up to the fifth: for
    // the unit gradient (nx, ny), E[t^2] = 1/12 and E[t^4] = 1/80 +
    // nx^2 ny^2 / 60 (pixel_spread), so h^2 = 0.15 + 0.2 nx^2 ny^2 and each
    // side weighs 1 / (24 h^2).
    const double u = c.nx * c.nx * (c.ny * c.ny);
    const double h2 = 0.15 + 0.2 * u, h = std::sqrt(h2);
    const double side = 1 / (24 * h2);
    const double w = strokes_.total();
    if (hi < -w && outer_.on && !(bevel_.on() && bevel_.low() <= hi)) {
      // All in the outer glow over the shadow, linear in the glow's
      // opacity: the glow at the points' mean opacity.
      const double alpha = outer_.alpha(-w - delta0) * (1 - 2 * side) +
                           (outer_.alpha(-w - delta0 + h) + outer_.alpha(-w - delta0 - h)) * side;
      return blend_over(outer_blend_, outer_color_, alpha, c.shadow);
    }
    rgba v = value_at(delta0, c) * (1 - 2 * side);
    v += value_at(delta0 - h, c) * side;
    v += value_at(delta0 + h, c) * side;
    return v;
  }
  const pixel_spread spread(c.nx, c.ny);
  // The bands between the boundaries crossed: each where every layer is
  // constant in it by its share alone, otherwise at its mean, or at two
  // points matching its variance where a layer changes smoothly in it.
  rgba v;
  double a = -r;
  for (auto it = first;; ++it) {
    const double b = it == last ? r : *it - delta0;
    const bool band_curved = curved && smooth_within(delta0 + a, delta0 + b);
    if (!band_curved && !blend_within(delta0 + a, delta0 + b)) {
      const double share = spread.share(a, b);
      if (share > 0) v += value_at(delta0 + (a + b) / 2, c) * share;
    } else {
      double m[3];
      spread.moments(a, b, m);
      if (m[0] > 0) {
        const double mean = m[1] / m[0];
        const double sd = std::sqrt(std::max(m[2] / m[0] - mean * mean, 0.0));
        if (band_curved && sd > 0 && mean - sd >= a && mean + sd <= b) {
          v += value_at(delta0 + mean - sd, c) * (m[0] / 2);
          v += value_at(delta0 + mean + sd, c) * (m[0] / 2);
        } else {
          v += value_at(delta0 + mean, c) * m[0];
        }
      }
    }
    if (it == last) break;
    a = b;
  }
  return v;
}

double layers::covered(double delta0, double nx, double ny) const {
  const double edge = -strokes_.total();
  if (!smooth_) return delta0 >= edge ? 1.0 : 0.0;
  const pixel_spread spread(nx, ny);
  const double r = spread.half_width();
  if (delta0 - r >= edge) return 1.0;
  if (delta0 + r < edge) return 0.0;
  return spread.share(edge - delta0, r);
}

}  // namespace render::style
