// The bevel's light at four points at once (lanes.h): light_all(), each
// lane by light()'s operations, so the same results; built for AVX2 and for
// any processor, the AVX2 build where the processor has it (kernels.h).
#include <algorithm>
#include <cstdint>

#include "render/style/bevel.h"
#include "render/style/kernels.h"
#include "render/style/lanes.h"

namespace render::style {

namespace {

// Four colours as their channels (r, g, b, a of each lane), and back: a
// transpose of four by four, its own inverse.
[[gnu::always_inline]] inline void transpose(lanes& p0, lanes& p1, lanes& p2, lanes& p3) {
  const lanes t0 = pick<0, 4, 2, 6>(p0, p1), t1 = pick<1, 5, 3, 7>(p0, p1);
  const lanes t2 = pick<0, 4, 2, 6>(p2, p3), t3 = pick<1, 5, 3, 7>(p2, p3);
  p0 = pick<0, 1, 4, 5>(t0, t2), p1 = pick<0, 1, 4, 5>(t1, t3);
  p2 = pick<2, 3, 6, 7>(t0, t2), p3 = pick<2, 3, 6, 7>(t1, t3);
}

}  // namespace

// light() of four points where the layer applies (delta in low..high),
// its screen and multiply branches: the slope and the normal's length from
// the fine table, the shade, the highlight or shade over c and over what
// the layers leave bare. A lane outside the slopes, or without a gradient,
// or on a flat part keeps its colour, as light() and apply() leave it.
[[gnu::always_inline]] inline void bevel::light_lanes(const double* deltas, const double* nx, const double* ny,
                                                      rgba* v) const {
  const lanes d = load(deltas), gx = load(nx), gy = load(ny);
  const lanes lo = splat(low_), hi = splat(high_), zero = splat(0), half = splat(0.5), one = splat(1);
  const lane_mask applies = (d >= lo) & (d <= hi) & ~((gx == zero) & (gy == zero));
  if (!(applies[0] | applies[1] | applies[2] | applies[3])) return;
  // std::clamp(d, lo, hi): d < lo ? lo : (hi < d ? hi : d).
  const lanes f = (select(d < lo, lo, select(hi < d, hi, d)) - lo) * splat(fine_steps);
  // The index by a signed conversion, the same for 0 <= f < 2^63 and free
  // of the unsigned one's branches.
  const std::int64_t last = std::int64_t(fine_.size() / 2 - 2);
  std::int64_t i[lane_count];
  for (int j = 0; j < lane_count; ++j) i[j] = f[j] > 0 ? std::min(std::int64_t(f[j]), last) : 0;
  const lanes t = f - gather([&](int j) __attribute__((always_inline)) { return double(i[j]); });
  // Each lane's slope and length at i and i + 1, four in a row in the table.
  const double* fine = fine_.data();
  lanes at0 = load(fine + 2 * i[0]), at1 = load(fine + 2 * i[1]), at2 = load(fine + 2 * i[2]),
        at3 = load(fine + 2 * i[3]);
  transpose(at0, at1, at2, at3);
  const lanes g = at0 * (one - t) + at2 * t;
  const lanes inv_length = at1 * (one - t) + at3 * t;
  const lane_mask lit = applies & ~(g == zero);
  const lanes lx = splat(lx_), ly = splat(ly_), lz = splat(lz_);
  const lanes dot = (-g * gx) * lx + (g * gy) * ly + lz;
  const lanes s = max_of(dot * inv_length, zero);
  const lanes above = lz_ < 1.0 ? half + half * (s - lz) / (one - lz) : half;
  const lanes shade = select(s >= lz, above, half * s / lz);
  const lane_mask high = shade > half, low = shade < half;
  const lanes k_high = splat(2) * (shade - half) * splat(highlight_opacity_);
  const lanes k_low = splat(2) * (half - shade) * splat(shade_opacity_);
  static_assert(sizeof(rgba) == sizeof(lanes));
  lanes cr = load(&v[0].r), cg = load(&v[1].r), cb = load(&v[2].r), ca = load(&v[3].r);
  transpose(cr, cg, cb, ca);
  const auto screened = [&](lanes c, double h, double unit) __attribute__((always_inline)) {
    return c + k_high * (ca * splat(h) - c * splat(unit));
  };
  const auto multiplied = [&](lanes c, double unit) __attribute__((always_inline)) {
    return c * (one - k_low + k_low * splat(unit));
  };
  lanes r = select(high, screened(cr, highlight_.r, highlight_unit_.r),
                   select(low, multiplied(cr, shade_unit_.r), cr));
  lanes gr = select(high, screened(cg, highlight_.g, highlight_unit_.g),
                    select(low, multiplied(cg, shade_unit_.g), cg));
  lanes b = select(high, screened(cb, highlight_.b, highlight_unit_.b),
                   select(low, multiplied(cb, shade_unit_.b), cb));
  lanes a = ca;
  // The light over what the layers leave bare, as light() adds it.
  const lanes bare = one - ca;
  const lane_mask lights_bare = (bare > splat(1e-9)) & ~(shade == half);
  const lanes k = select(high, k_high, k_low) * bare;
  const auto add = [&](lanes c, double h, double sh) __attribute__((always_inline)) {
    return select(lights_bare, c + select(high, splat(h), splat(sh)) * k, c);
  };
  r = add(r, highlight_.r, shade_.r), gr = add(gr, highlight_.g, shade_.g), b = add(b, highlight_.b, shade_.b);
  a = add(a, highlight_.a, shade_.a);
  r = select(lit, r, cr), gr = select(lit, gr, cg), b = select(lit, b, cb), a = select(lit, a, ca);
  transpose(r, gr, b, a);
  store(&v[0].r, r), store(&v[1].r, gr), store(&v[2].r, b), store(&v[3].r, a);
}

// light_all()'s four at a time, built for AVX2 and for any processor.
struct light_kernels {
  static void plain(const bevel& l, int count, const double* deltas, const double* nx, const double* ny, rgba* v) {
    for (int i = 0; i < count; i += lane_count) l.light_lanes(deltas + i, nx + i, ny + i, v + i);
  }
#if TITLORA_AVX2
  [[gnu::target("avx2")]] static void avx2(const bevel& l, int count, const double* deltas, const double* nx,
                                           const double* ny, rgba* v) {
    for (int i = 0; i < count; i += lane_count) l.light_lanes(deltas + i, nx + i, ny + i, v + i);
  }
#endif
};

void bevel::light_all(int count, const double* deltas, const double* nx, const double* ny, rgba* v) const {
  if (!on_) return;
  // The lanes take the fine table and the screen and multiply lights; other
  // bevels, and the last few points, are lit point by point.
  const bool lanes_fit = !plain_kernels_built && !fine_.empty() && highlight_blend_ == blend_mode::screen &&
                         shade_blend_ == blend_mode::multiply;
  const int whole = lanes_fit ? count / lane_count * lane_count : 0;
#if TITLORA_AVX2
  if (kernels_use_avx2())
    light_kernels::avx2(*this, whole, deltas, nx, ny, v);
  else
#endif
    light_kernels::plain(*this, whole, deltas, nx, ny, v);
  for (int i = whole; i < count; ++i)
    if (deltas[i] >= low_ && deltas[i] <= high_) v[i] = light(v[i], deltas[i], nx[i], ny[i]);
}

}  // namespace render::style
