// The segment search's frames (segment_areas.h): each segment as the search
// measures it, frame_of() the plain reference, frames_of() two at a time
// where SSE2 is there, by the same operations, so the same frames. Included
// by the style sources alone, which build without fused multiply-adds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/style/kernels.h"
#include "render/style/segment.h"

#if TITLORA_SSE2
#include <emmintrin.h>
#endif

namespace render::style::search {

inline double inverse(double v) { return std::fabs(v) < 1e-12 ? 0.0 : 1.0 / v; }

// A segment as its search measures it: from a along the unit direction u,
// n = (-uy, ux) across; a -> a + (dx, dy), 1 / its length squared (0 for a
// point), and inverse() of u's components, which its rectangle's sides
// divide by.
struct segment_frame {
  double ax, ay, ux, uy, len, dx, dy, inv_len2;
  double inv_ux, inv_uy;
};

inline segment_frame frame_of(const segment& g) {
  segment_frame f{};
  f.ax = g.x0, f.ay = g.y0;
  f.dx = double(g.x1) - f.ax, f.dy = double(g.y1) - f.ay;
  const double len2 = f.dx * f.dx + f.dy * f.dy;
  f.len = std::sqrt(len2);
  if (len2 > 0) {
    f.ux = f.dx / f.len, f.uy = f.dy / f.len, f.inv_len2 = 1 / len2;
  } else {
    f.ux = 1, f.uy = 0;  // a point: its area is a square round it
  }
  f.inv_ux = inverse(f.ux), f.inv_uy = inverse(f.uy);
  return f;
}

// frame_of for n segments, two at a time where SSE2 is there: the same
// operations, so the same frames.
inline void frames_of(const segment* g, std::size_t n, segment_frame* out) {
  std::size_t i = 0;
#if TITLORA_SSE2
  const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), tiny = _mm_set1_pd(1e-12), sign = _mm_set1_pd(-0.0);
  // v where keep, else other.
  const auto blend = [](__m128d keep, __m128d v, __m128d other) {
    return _mm_or_pd(_mm_and_pd(keep, v), _mm_andnot_pd(keep, other));
  };
  const auto inverse2 = [&](__m128d v) {
    return _mm_andnot_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, v), tiny), _mm_div_pd(one, v));
  };
  for (; i + 1 < n; i += 2) {
    const segment &p = g[i], &q = g[i + 1];
    const __m128d ax = _mm_set_pd(q.x0, p.x0), ay = _mm_set_pd(q.y0, p.y0);
    const __m128d dx = _mm_sub_pd(_mm_set_pd(q.x1, p.x1), ax), dy = _mm_sub_pd(_mm_set_pd(q.y1, p.y1), ay);
    const __m128d len2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), len = _mm_sqrt_pd(len2);
    const __m128d some = _mm_cmpgt_pd(len2, zero);  // else a point
    const __m128d ux = blend(some, _mm_div_pd(dx, len), one), uy = _mm_and_pd(some, _mm_div_pd(dy, len));
    const __m128d inv_len2 = _mm_and_pd(some, _mm_div_pd(one, len2));
    const __m128d inv_ux = inverse2(ux), inv_uy = inverse2(uy);
    segment_frame &f = out[i], &h = out[i + 1];
    _mm_storel_pd(&f.ax, ax), _mm_storeh_pd(&h.ax, ax), _mm_storel_pd(&f.ay, ay), _mm_storeh_pd(&h.ay, ay);
    _mm_storel_pd(&f.ux, ux), _mm_storeh_pd(&h.ux, ux), _mm_storel_pd(&f.uy, uy), _mm_storeh_pd(&h.uy, uy);
    _mm_storel_pd(&f.len, len), _mm_storeh_pd(&h.len, len), _mm_storel_pd(&f.dx, dx), _mm_storeh_pd(&h.dx, dx);
    _mm_storel_pd(&f.dy, dy), _mm_storeh_pd(&h.dy, dy), _mm_storel_pd(&f.inv_len2, inv_len2),
        _mm_storeh_pd(&h.inv_len2, inv_len2);
    _mm_storel_pd(&f.inv_ux, inv_ux), _mm_storeh_pd(&h.inv_ux, inv_ux), _mm_storel_pd(&f.inv_uy, inv_uy),
        _mm_storeh_pd(&h.inv_uy, inv_uy);
  }
#endif
  for (; i < n; ++i) out[i] = frame_of(g[i]);
}

}  // namespace render::style::search
