// Scans of a row of the field's deltas, four pixels at a time where the
// processor has SSE2. Each pixel's test is the same double comparison the
// plain loop makes (the float delta widened exactly, then compared), so
// the results are the same on every machine. Each kernel's plain reference
// (the *_plain functions, from a given index on) is also its tail.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/style/kernels.h"

#if TITLORA_SSE2
#include <immintrin.h>
#endif

namespace render::style {

inline int cover_scan_plain(const float* deltas, int x, int n, double edge, double r, std::uint16_t* out, int* xs,
                            int count = 0) {
  for (; x < n; ++x) {
    out[x] = double(deltas[x]) >= edge ? 65535 : 0;
    if (std::fabs(double(deltas[x]) - edge) < r) xs[count++] = x;
  }
  return count;
}
inline int first_other_plain(const std::uint16_t* v, int from, int to, std::uint16_t value) {
  for (int i = from; i < to; ++i)
    if (v[i] != value) return i;
  return to;
}
inline int first_outside_plain(const float* v, int from, int to, float lo, float hi) {
  for (int i = from; i < to; ++i)
    if (!(v[i] >= lo && v[i] < hi)) return i;
  return to;
}

// out[x] = deltas[x] >= edge ? 65535 : 0 for x < n, and the list, in
// order, of each x where |deltas[x] - edge| < r into xs (room for n);
// returns how many it lists.
inline int cover_scan(const float* deltas, int n, double edge, double r, std::uint16_t* out, int* xs) {
  int count = 0, x = 0;
#if TITLORA_SSE2
  const __m128d e = _mm_set1_pd(edge), radius = _mm_set1_pd(r);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  for (; x + 4 <= n; x += 4) {
    const __m128 d = _mm_loadu_ps(deltas + x);
    const __m128d lo = _mm_cvtps_pd(d), hi = _mm_cvtps_pd(_mm_movehl_ps(d, d));
    // All ones or zeros per lane, packed from 64 bits to 32, then to 16.
    const __m128i m = _mm_packs_epi32(_mm_castpd_si128(_mm_cmpge_pd(lo, e)), _mm_castpd_si128(_mm_cmpge_pd(hi, e)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(m, m));
    const __m128d near_lo = _mm_cmplt_pd(_mm_and_pd(_mm_sub_pd(lo, e), magnitude), radius);
    const __m128d near_hi = _mm_cmplt_pd(_mm_and_pd(_mm_sub_pd(hi, e), magnitude), radius);
    int bits = _mm_movemask_pd(near_lo) | _mm_movemask_pd(near_hi) << 2;
    while (bits) {
      xs[count++] = x + __builtin_ctz(unsigned(bits));
      bits &= bits - 1;
    }
  }
#endif
  return cover_scan_plain(deltas, x, n, edge, r, out, xs, count);
}

// The first i in from..to - 1 with v[i] != value; to when there is none.
inline int first_other(const std::uint16_t* v, int from, int to, std::uint16_t value) {
  int i = from;
#if TITLORA_SSE2
  const __m128i want = _mm_set1_epi16(static_cast<short>(value));
  for (; i + 8 <= to; i += 8) {
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), want));
    if (same != 0xFFFF) return i + __builtin_ctz(unsigned(~same)) / 2;
  }
#endif
  return first_other_plain(v, i, to, value);
}

// The first i in from..to - 1 with !(lo <= v[i] < hi) (a NaN is never
// within); to when there is none.
inline int first_outside(const float* v, int from, int to, float lo, float hi) {
  int i = from;
#if TITLORA_SSE2
  const __m128 low = _mm_set1_ps(lo), high = _mm_set1_ps(hi);
  for (; i + 4 <= to; i += 4) {
    const __m128 d = _mm_loadu_ps(v + i);
    const int within = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(d, low), _mm_cmplt_ps(d, high)));
    if (within != 0xF) return i + __builtin_ctz(unsigned(~within));
  }
#endif
  return first_outside_plain(v, i, to, lo, hi);
}

}  // namespace render::style
