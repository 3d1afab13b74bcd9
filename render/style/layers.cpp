#include "render/style/layers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace render::style {

void layers::tabulate_kinds() {
  constexpr double r = pixel_reach, step = 1.0 / 16;
  kinds_from_ = -(reach_ + 2);
  kinds_.assign(std::size_t(std::ceil(2 * (reach_ + 2) * 16)), delta_cell{});
  kinds_end_ = double(kinds_.size());
  const double w = w_;
  const glow& outer = std::get<outer_glow_layer>(stack_).fall();
  const bool broad_glow = outer.on && outer.size - outer.spread >= 3;  // sigma >= 1
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    const double a = kinds_from_ + double(i) * step, b = a + step;
    const bool lit = lit_within(a - r, b + r);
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
    k.reads_outside = z.reads_outside, k.reads_levels = z.reads_levels;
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
    const bool lit = lit_within(lo, hi);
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
  delta_cell z{};
  z.kind = pixel_kind::flat;
  if (stretch + 1 >= std::size_t(max_zones)) return z;
  // What the visible layers read at delta: the stack walked bottom to top,
  // an opaque layer hiding what those beneath it read. A layer that reads
  // the gradient leaves delta in no zone: its value is not the key's alone.
  // One that reads a raster's levels leaves a zone whose value holds where
  // the levels are 0 (delta_cell::reads_levels).
  const auto within = [delta](const std::vector<delta_range>& ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [delta](const delta_range& r) { return r.contains(delta); });
  };
  bool shadow = false, inside = false, outside = false, gradient = false, levels = false;
  for (const effect_traits& t : traits_) {
    if (t.opaque.contains(delta)) shadow = inside = outside = gradient = levels = false;
    shadow = shadow || t.reads_shadow;
    inside = inside || within(t.reads_inside), outside = outside || within(t.reads_outside);
    gradient = gradient || within(t.reads_gradient), levels = levels || within(t.reads_levels);
  }
  if (gradient) return z;
  z.zone = static_cast<std::uint8_t>(stretch + 1);
  z.reads_shadow = shadow, z.reads_inside = inside, z.reads_outside = outside, z.reads_levels = levels;
  return z;
}

rgba layers::glow_pixel(double delta0, const pixel_context& c) const {
  constexpr double h2 = 0.15 + 0.2 / 8, side = 1 / (24 * h2);
  static const double h = std::sqrt(h2);
  return std::get<outer_glow_layer>(stack_).three_point(delta0, h, side, c.shadow);
}

layers::layers(const style_inputs& in)
    : smooth_(in.style.smooth != 0), stack_(make_effects(in)), w_(stroke_bands().total()) {
  // What each effect states of itself, gathered: where any layer changes,
  // how far any reads delta, what it reads of the pixel.
  double inside = 0, outside = 0;
  const auto any = [](const std::vector<delta_range>& ranges) { return !ranges.empty(); };
  for_each_effect(stack_, [&](const auto& effect) {
    effect_traits t = effect.traits();
    if (!t.on) return;
    breaks_.insert(breaks_.end(), t.breaks.begin(), t.breaks.end());
    smooth_zones_.insert(smooth_zones_.end(), t.smooth.begin(), t.smooth.end());
    if (t.linear != std::pair<double, double>{0, 0}) blend_lo_ = t.linear.first, blend_hi_ = t.linear.second;
    lit_ = {std::min(lit_.lo, t.lit.lo), std::max(lit_.hi, t.lit.hi)};
    inside = std::max(inside, t.inside), outside = std::max(outside, t.outside);
    reads_gradient_ = reads_gradient_ || any(t.reads_gradient);
    reads_place_ = reads_place_ || any(t.reads_gradient) || any(t.reads_levels);
    // A pixel reads delta within 1/sqrt 2 of its centre: the fills and the
    // gradient are needed from a pixel before the first place read.
    for (const auto* ranges : {&t.reads_inside, &t.reads_gradient})
      for (const delta_range& r : *ranges)
        if (r.lo < 0) fills_from_ = std::min(fills_from_, -(w_ + 1));
    traits_.push_back(std::move(t));
  });
  std::sort(breaks_.begin(), breaks_.end());
  breaks_.erase(std::unique(breaks_.begin(), breaks_.end()), breaks_.end());
  // The kinds table decides by sixteenths: beyond the last change by a
  // pixel, every layer is constant.
  reach_inside_ = inside + 1, reach_outside_ = outside + 1;
  reach_ = std::max(reach_inside_, reach_outside_);
  tabulate_kinds();
}

// at(), inlined into the pixel's integration, which calls it for each band.
// The effects of side S (and those of any side) over v, bottom to top.
// Without Lit, the bevel is left out: it lies on top of every side.
static_assert(std::is_same_v<std::tuple_element_t<std::tuple_size_v<effect_stack> - 1, effect_stack>, bevel_layer>);
template <delta_side S, bool Lit>
[[gnu::always_inline]] inline void layers::apply_side(rgba& v, double delta, const pixel_context& c) const {
  for_each_effect(stack_, [&](const auto& effect) __attribute__((always_inline)) {
    using E = std::remove_cvref_t<decltype(effect)>;
    if constexpr (std::is_same_v<E, bevel_layer> && !Lit) return;
    else if constexpr (E::side == S || E::side == delta_side::anywhere) effect.apply(v, delta, c);
  });
}

// Which side of the outline delta lies on is found once, then each effect
// of that side applies itself.
template <bool Lit>
[[gnu::always_inline]] inline rgba layers::value_at(double delta, const pixel_context& c) const {
  rgba v;
  if (delta < -w_)
    apply_side<delta_side::beyond_strokes, Lit>(v, delta, c);
  else if (delta < 0)
    apply_side<delta_side::strokes, Lit>(v, delta, c);
  else
    apply_side<delta_side::letters, Lit>(v, delta, c);
  return v;
}

rgba layers::at(double delta, const pixel_context& c) const { return value_at(delta, c); }

rgba layers::sum_at(int count, const double* deltas, const std::uint8_t* faces,
                    const pixel_context* const* contexts) const {
  rgba sum;
  const bevel& lights = std::get<bevel_layer>(stack_).lights();
  constexpr int most = 64;
  if (!lights.on() || count <= 0 || count > most) {
    for (int i = 0; i < count; ++i) sum += value_at(deltas[i], *contexts[faces[i]]);
    return sum;
  }
  // The layers beneath the bevel at every point, then its light at all of
  // them (four at a time), then the sum in the points' order.
  rgba v[most];
  double nx[most], ny[most];
  for (int i = 0; i < count; ++i) {
    const pixel_context& c = *contexts[faces[i]];
    v[i] = value_at<false>(deltas[i], c), nx[i] = c.nx, ny[i] = c.ny;
  }
  lights.light_all(count, deltas, nx, ny, v);
  for (int i = 0; i < count; ++i) sum += v[i];
  return sum;
}

layers::split_kind layers::split(double delta0, const delta_cell& k, double nx, double ny, split_pixel& s) const {
  if (k.edge == 0) return split_kind::none;
  // The step's reach holds every change a spread up to 1/sqrt 2 may cross.
  const double r = (std::fabs(nx) + std::fabs(ny)) / 2;
  if (!(r > 0 && r <= pixel_reach)) return split_kind::none;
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
    const outer_glow_layer& outer = std::get<outer_glow_layer>(stack_);
    if (hi < -w_ && outer.fall().on && !(lit_.lo <= hi)) {
      // All in the outer glow over the shadow, linear in the glow's
      // opacity: the glow at the points' mean opacity.
      return outer.three_point(delta0, h, side, c.shadow);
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
  const double edge = -w_;
  if (!smooth_) return delta0 >= edge ? 1.0 : 0.0;
  const pixel_spread spread(nx, ny);
  const double r = spread.half_width();
  if (delta0 - r >= edge) return 1.0;
  if (delta0 + r < edge) return 0.0;
  return spread.share(edge - delta0, r);
}

}  // namespace render::style
