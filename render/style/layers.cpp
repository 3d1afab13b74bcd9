#include "render/style/layers.h"

#include <algorithm>
#include <cmath>

#include "render/style/lanes.h"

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
    changes_[i] = {stretches_[i].zone != 0 && stretches_[i + 1].zone != 0, i == 0 ? -1e300 : breaks_[i - 1],
                   i + 1 == breaks_.size() ? 1e300 : breaks_[i + 1]};
}

layers::delta_cell layers::zone_cell(std::size_t stretch, double delta) const {
  // Below the strokes it shows the shadow (under a glow at full opacity or
  // none); on a stroke or the letters an opaque colour covers it.
  delta_cell z{};
  z.kind = pixel_kind::flat;
  if (stretch + 1 >= std::size_t(max_zones)) return z;
  z.zone = static_cast<std::uint8_t>(stretch + 1);
  z.reads_shadow = delta < -strokes_.total();
  z.reads_outside = delta >= 0 && std::min(delta, cap_) < o_;
  z.reads_inside = delta >= 0 && !z.reads_outside;
  return z;
}

rgba layers::glow_pixel(double delta0, const pixel_context& c) const {
  constexpr double h2 = 0.15 + 0.2 / 8, side = 1 / (24 * h2);
  static const double h = std::sqrt(h2);
  const double x = -strokes_.total() - delta0;
  const double alpha = outer_.alpha(x) * (1 - 2 * side) + (outer_.alpha(x + h) + outer_.alpha(x - h)) * side;
  return (outer_color_ * alpha).over(c.shadow);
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
  breaks_.push_back(0);
  for (int i = 1; i <= strokes_.count; ++i) breaks_.push_back(-strokes_.edge[i]);
  if (o_ > 0) breaks_.push_back(std::min(o_, cap_));
  if (t_ > 0) breaks_.push_back(std::min(o_ + t_, cap_));
  if (t_ > 0) blend_lo_ = std::min(o_, cap_), blend_hi_ = std::min(o_ + t_, cap_);
  double inside = std::max(o_ + t_, double(in.diffusion_width) + 1), outside = w;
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
    if (outer_.on) v = (outer_color_ * outer_.alpha(-w - delta)).over(v);
  } else if (delta < 0) {
    v = stroke_colors_[strokes_.index_at(delta)];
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
    if (inner_.on) v = (inner_color_ * inner_.alpha(delta)).over(v);
  }
  // Off its slopes the bevel lights nothing.
  if (bevel_.on() && delta >= bevel_.low() && delta <= bevel_.high()) v = bevel_.light(v, delta, c.nx, c.ny);
  return v;
}

rgba layers::at(double delta, const pixel_context& c) const { return value_at(delta, c); }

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
  const double e = breaks_[i];
  s.below = stretches_[i], s.above = stretches_[i + 1];
  if (s.below.zone == 0 || s.above.zone == 0) return split_kind::none;
  // pixel()'s two bands, read at their middles, which must lie inside the
  // stretches for the zones' values to be theirs.
  const double a = -r, b = e - delta0;
  // Where pixel() finds the fill's blend in a band (and its test says so
  // across delta 0 when there is none), it weighs the band by its moments.
  if (blend_within(delta0 + a, delta0 + b) || blend_within(delta0 + b, delta0 + r)) return split_kind::none;
  s.mid_below = delta0 + (a + b) / 2, s.mid_above = delta0 + (b + r) / 2;
  const double floor = i == 0 ? -1e300 : breaks_[i - 1], ceiling = i + 1 == breaks_.size() ? 1e300 : breaks_[i + 1];
  if (!(floor < s.mid_below && s.mid_below < e && e < s.mid_above && s.mid_above < ceiling))
    return split_kind::none;
  const pixel_spread spread(nx, ny);
  s.share_below = spread.share(a, b), s.share_above = spread.share(b, r);
  return split_kind::two;
}

namespace {

// pixel_spread of four gradients (their magnitudes ax, ay) and its share(),
// lane by lane in its operations.
struct spread_lanes {
  lanes p, q, s1, s2, inv_p, rise0, rise1;
  lane_mask flat, none;  // none: no gradient, all of the pixel at 0
  [[gnu::always_inline]] spread_lanes(lanes ax, lanes ay) {
    const lane_mask turn = ax < ay;
    p = select(turn, ay, ax), q = select(turn, ax, ay);
    s1 = (p - q) / 2, s2 = (p + q) / 2;
    flat = q < splat(1e-6), none = ~(p > splat(0));
    const lanes one = splat(1);
    inv_p = one / p, rise1 = one / (p * q), rise0 = s2 * rise1;
  }
  [[gnu::always_inline]] static lanes piece(lanes l, lanes h, lanes c0, lanes c1) {
    const lanes v = c0 * (h - l) + c1 * (h * h - l * l) * splat(0.5);
    return select(l < h, v, splat(0));
  }
  [[gnu::always_inline]] lanes share(lanes a, lanes b) const {
    const lanes zero = splat(0);
    const lanes at_zero = select((a <= zero) & (zero < b), splat(1), zero);
    const lanes level = piece(max_of(a, -p / 2), min_of(b, p / 2), inv_p, zero);
    const lanes sloped = piece(max_of(a, -s2), min_of(b, -s1), rise0, rise1) +
                         piece(max_of(a, -s1), min_of(b, s1), inv_p, zero) +
                         piece(max_of(a, s1), min_of(b, s2), rise0, -rise1);
    return select(none, at_zero, select(flat, level, sloped));
  }
};

}  // namespace

// covered() of four pixels, lane by lane in its operations.
[[gnu::always_inline]] inline void layers::covered_lanes(const double* delta0, const double* nx, const double* ny,
                                                         double* out) const {
  const lanes edge = splat(-strokes_.total()), d0 = load(delta0);
  const spread_lanes spread(magnitude(load(nx)), magnitude(load(ny)));
  const lanes r = spread.s2;
  const lanes share = spread.share(edge - d0, r);
  store(out, select(d0 - r >= edge, splat(1), select(d0 + r < edge, splat(0), share)));
}

// split() of four pixels whose steps each hold one change between two
// zones, lane by lane in its operations (and pixel_spread's); a lane of
// another step is left to split().
[[gnu::always_inline]] inline void layers::split_lanes(const double* delta0, const double* nx, const double* ny,
                                                       const delta_cell* cells, const split_rows& out,
                                                       int i0) const {
  std::size_t at[lane_count];  // each lane's change; a lane of another step reads any
  for (int j = 0; j < lane_count; ++j) at[j] = cells[j].edge > 0 ? cells[j].edge - 1u : 0;
  const lanes d0 = load(delta0), gx = load(nx), gy = load(ny);
  const lanes e = gather([&](int j) __attribute__((always_inline)) { return breaks_[at[j]]; });
  const lanes floor = gather([&](int j) __attribute__((always_inline)) { return changes_[at[j]].floor; });
  const lanes ceiling = gather([&](int j) __attribute__((always_inline)) { return changes_[at[j]].ceiling; });
  const lanes zero = splat(0);
  const lanes ax = magnitude(gx), ay = magnitude(gy);
  const lanes r = (ax + ay) / 2;
  const lane_mask valid = (r > zero) & (r <= splat(0.70711));
  const lanes lo = d0 - r, hi = d0 + r;
  const lane_mask upper = ~(e > lo), lower = ~upper & ~(e < hi);
  // Two bands: a = -r to b = e - d0 to r.
  const lanes a = -r, b = e - d0;
  const lanes blend_lo = splat(blend_lo_), blend_hi = splat(blend_hi_);
  const auto blend = [&](lanes l, lanes h) __attribute__((always_inline)) { return (blend_lo < h) & (blend_hi > l); };
  const lane_mask blended = blend(d0 + a, d0 + b) | blend(d0 + b, d0 + r);
  const lanes mid_below = d0 + (a + b) / 2, mid_above = d0 + (b + r) / 2;
  const lane_mask inside = (floor < mid_below) & (mid_below < e) & (e < mid_above) & (mid_above < ceiling);
  const spread_lanes spread(ax, ay);
  const auto share = [&](lanes l, lanes h) __attribute__((always_inline)) { return spread.share(l, h); };
  const lanes below_share = share(a, b), above_share = share(b, r);
  // Each lane's kind without a branch on it (it varies from pixel to
  // pixel): none, zone (the stretch above the change or below it), two.
  const lane_mask zone = valid & (upper | lower), two = valid & ~upper & ~lower & ~blended & inside;
  store(out.mid_below + i0, mid_below), store(out.mid_above + i0, mid_above);
  store(out.share_below + i0, below_share), store(out.share_above + i0, above_share);
  for (int j = 0; j < lane_count; ++j) {
    const delta_cell& k = cells[j];
    const std::size_t i = k.edge > 0 ? k.edge - 1u : 0;
    const int o = i0 + j;
    if (k.edges != 1 || !changes_[i].between_zones) {
      split_pixel s{};
      out.kind[o] = split(delta0[j], k, nx[j], ny[j], s);
      out.below[o] = s.below, out.above[o] = s.above, out.mid_below[o] = s.mid_below, out.mid_above[o] = s.mid_above;
      out.share_below[o] = s.share_below, out.share_above[o] = s.share_above;
      continue;
    }
    out.below[o] = stretches_[i + std::size_t(upper[j] & 1)], out.above[o] = stretches_[i + 1];
    out.kind[o] = split_kind(std::uint8_t(zone[j] & 1) * std::uint8_t(split_kind::zone) +
                             std::uint8_t(two[j] & 1) * std::uint8_t(split_kind::two));
  }
}

// split_all()'s four at a time, built for AVX2 and for any processor.
struct split_kernels {
  static void plain(const layers& l, int count, const double* delta0, const double* nx, const double* ny,
                    const layers::delta_cell* cells, const layers::split_rows& out) {
    for (int i = 0; i < count; i += lane_count) l.split_lanes(delta0 + i, nx + i, ny + i, cells + i, out, i);
  }
#if defined(__x86_64__)
  [[gnu::target("avx2")]] static void avx2(const layers& l, int count, const double* delta0, const double* nx,
                                           const double* ny, const layers::delta_cell* cells,
                                           const layers::split_rows& out) {
    for (int i = 0; i < count; i += lane_count) l.split_lanes(delta0 + i, nx + i, ny + i, cells + i, out, i);
  }
#endif
};

// covered_all()'s four at a time, the same way.
struct covered_kernels {
  static void plain(const layers& l, int count, const double* delta0, const double* nx, const double* ny,
                    double* out) {
    for (int i = 0; i < count; i += lane_count) l.covered_lanes(delta0 + i, nx + i, ny + i, out + i);
  }
#if defined(__x86_64__)
  [[gnu::target("avx2")]] static void avx2(const layers& l, int count, const double* delta0, const double* nx,
                                           const double* ny, double* out) {
    for (int i = 0; i < count; i += lane_count) l.covered_lanes(delta0 + i, nx + i, ny + i, out + i);
  }
#endif
};

void layers::covered_all(int count, const double* delta0, const double* nx, const double* ny, double* out) const {
  int whole = 0;
  if (smooth_) {
    whole = count / lane_count * lane_count;
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
      covered_kernels::avx2(*this, whole, delta0, nx, ny, out);
    else
#endif
      covered_kernels::plain(*this, whole, delta0, nx, ny, out);
  }
  for (int i = whole; i < count; ++i) out[i] = covered(delta0[i], nx[i], ny[i]);
}

void layers::split_all(int count, const double* delta0, const double* nx, const double* ny, const delta_cell* cells,
                       const split_rows& out) const {
  const int whole = count / lane_count * lane_count;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    split_kernels::avx2(*this, whole, delta0, nx, ny, cells, out);
  else
#endif
    split_kernels::plain(*this, whole, delta0, nx, ny, cells, out);
  for (int i = whole; i < count; ++i) {
    split_pixel s{};
    out.kind[i] = split(delta0[i], cells[i], nx[i], ny[i], s);
    out.below[i] = s.below, out.above[i] = s.above, out.mid_below[i] = s.mid_below, out.mid_above[i] = s.mid_above;
    out.share_below[i] = s.share_below, out.share_above[i] = s.share_above;
  }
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
      return (outer_color_ * alpha).over(c.shadow);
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
