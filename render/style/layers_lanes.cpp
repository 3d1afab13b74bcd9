// The layers' kernels that take four pixels at once (lanes.h): split_all()
// and covered_all(), each lane by split()'s and covered()'s operations, so
// the same results; built for AVX2 and for any processor, the AVX2 build
// where the processor has it (kernels.h).
#include "render/style/kernels.h"
#include "render/style/lanes.h"
#include "render/style/layers.h"

namespace render::style {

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
  const lanes edge = splat(-w_), d0 = load(delta0);
  const spread_lanes spread(magnitude(load(nx)), magnitude(load(ny)));
  const lanes r = spread.s2;
  const lanes share = spread.share(edge - d0, r);
  store(out, select(d0 - r >= edge, splat(1), select(d0 + r < edge, splat(0), share)));
}

// split() of one pixel into out at o.
void layers::split_one(double delta0, const delta_cell& k, double nx, double ny, const split_rows& out, int o) const {
  split_pixel s{};
  out.kind[o] = split(delta0, k, nx, ny, s);
  out.below[o] = s.below, out.above[o] = s.above, out.mid_below[o] = s.mid_below, out.mid_above[o] = s.mid_above;
  out.share_below[o] = s.share_below, out.share_above[o] = s.share_above;
}

// split() of four pixels whose steps each hold one change between two
// zones, lane by lane in its operations (and pixel_spread's); a lane of
// another step is left to split().
[[gnu::always_inline]] inline void layers::split_lanes(const double* delta0, const double* nx, const double* ny,
                                                       const delta_cell* cells, const split_rows& out,
                                                       int i0) const {
  const change* c[lane_count];  // each lane's change; a lane of another step reads any
  bool lone[lane_count], some = false;  // of a step with one change between two zones
  for (int j = 0; j < lane_count; ++j) {
    c[j] = &changes_[cells[j].edge > 0 ? cells[j].edge - 1u : 0];
    lone[j] = cells[j].edges == 1 && c[j]->between_zones;
    some = some || lone[j];
  }
  if (!some) {  // a bevel's or a glow's pixels: split() each, which soon says none
    for (int j = 0; j < lane_count; ++j) split_one(delta0[j], cells[j], nx[j], ny[j], out, i0 + j);
    return;
  }
  const lanes d0 = load(delta0), gx = load(nx), gy = load(ny);
  const lanes e = gather([&](int j) __attribute__((always_inline)) { return c[j]->at; });
  const lanes floor = gather([&](int j) __attribute__((always_inline)) { return c[j]->floor; });
  const lanes ceiling = gather([&](int j) __attribute__((always_inline)) { return c[j]->ceiling; });
  const lanes zero = splat(0);
  const lanes ax = magnitude(gx), ay = magnitude(gy);
  const lanes r = (ax + ay) / 2;
  const lane_mask valid = (r > zero) & (r <= splat(pixel_reach));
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
    const int o = i0 + j;
    if (!lone[j]) {
      split_one(delta0[j], cells[j], nx[j], ny[j], out, o);
      continue;
    }
    out.below[o] = upper[j] ? c[j]->above : c[j]->below, out.above[o] = c[j]->above;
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
#if TITLORA_AVX2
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
#if TITLORA_AVX2
  [[gnu::target("avx2")]] static void avx2(const layers& l, int count, const double* delta0, const double* nx,
                                           const double* ny, double* out) {
    for (int i = 0; i < count; i += lane_count) l.covered_lanes(delta0 + i, nx + i, ny + i, out + i);
  }
#endif
};

void layers::covered_all(int count, const double* delta0, const double* nx, const double* ny, double* out) const {
  int whole = 0;
  if (smooth_ && !plain_kernels_built) {
    whole = count / lane_count * lane_count;
#if TITLORA_AVX2
    if (kernels_use_avx2())
      covered_kernels::avx2(*this, whole, delta0, nx, ny, out);
    else
#endif
      covered_kernels::plain(*this, whole, delta0, nx, ny, out);
  }
  for (int i = whole; i < count; ++i) out[i] = covered(delta0[i], nx[i], ny[i]);
}

void layers::split_all(int count, const double* delta0, const double* nx, const double* ny, const delta_cell* cells,
                       const split_rows& out) const {
  const int whole = plain_kernels_built ? 0 : count / lane_count * lane_count;
#if TITLORA_AVX2
  if (kernels_use_avx2())
    split_kernels::avx2(*this, whole, delta0, nx, ny, cells, out);
  else
#endif
    split_kernels::plain(*this, whole, delta0, nx, ny, cells, out);
  for (int i = whole; i < count; ++i) split_one(delta0[i], cells[i], nx[i], ny[i], out, i);
}

}  // namespace render::style
