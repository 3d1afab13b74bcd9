// The distance field's kernels over a row (outline_field.cpp): each pixel's
// nearest segment and squared distance settled into its code and delta by
// the winding at its centre. Four at a time where the processor has SSE2,
// each lane by settle_plain's operations, so the same bits; settle_plain
// is the reference and the tail.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/style/kernels.h"

#if TITLORA_SSE2
#include <emmintrin.h>
#endif

namespace render::style {

// What settling reads besides the row: the squared reaches and the deltas
// of pixels beyond them.
struct settle_limits {
  double inside2, outside2;
  float far_in, far_out;
};

// Pixel i of the row: a segment within its side's reach gets the code
// 2 s + side and its signed distance; any other, -2 (inside) or -1 and
// the far delta.
inline void settle_plain(std::int32_t* nearest, float* delta, int i, bool inside, const settle_limits& l) {
  const std::int32_t s = nearest[i];
  if (s >= 0 && delta[i] <= (inside ? l.inside2 : l.outside2)) {
    const double d = std::sqrt(double(delta[i]));
    nearest[i] = 2 * s + (inside ? 1 : 0);
    delta[i] = float(inside ? d : -d);
  } else {
    nearest[i] = inside ? -2 : -1;
    delta[i] = inside ? l.far_in : l.far_out;
  }
}

// Pixels 0..width-1 of a row (winding: 0 outside), settled.
inline void settle_row(const std::int8_t* winding, std::int32_t* nearest, float* delta, int width,
                       const settle_limits& l) {
  int x = 0;
#if TITLORA_SSE2
  const __m128d in2 = _mm_set1_pd(l.inside2), out2 = _mm_set1_pd(l.outside2);
  const __m128 fin = _mm_set1_ps(l.far_in), fout = _mm_set1_ps(l.far_out);
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi32(1), minus_two = _mm_set1_epi32(-2);
  for (; x + 4 <= width; x += 4) {
    std::int32_t w4;
    std::memcpy(&w4, winding + x, 4);
    const __m128i w = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(w4), zero), zero);
    const __m128i inside = _mm_xor_si128(_mm_cmpeq_epi32(w, zero), _mm_set1_epi32(-1));  // all ones inside
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nearest + x));
    const __m128 d2 = _mm_loadu_ps(delta + x);
    const __m128d lo2 = _mm_cvtps_pd(d2), hi2 = _mm_cvtps_pd(_mm_movehl_ps(d2, d2));
    // Each lane's limit by its side: the 32-bit masks widened to 64.
    const __m128d in_lo = _mm_castsi128_pd(_mm_unpacklo_epi32(inside, inside));
    const __m128d in_hi = _mm_castsi128_pd(_mm_unpackhi_epi32(inside, inside));
    const __m128d lim_lo = _mm_or_pd(_mm_and_pd(in_lo, in2), _mm_andnot_pd(in_lo, out2));
    const __m128d lim_hi = _mm_or_pd(_mm_and_pd(in_hi, in2), _mm_andnot_pd(in_hi, out2));
    // The 64-bit masks' low halves, one 32-bit mask a pixel.
    const __m128i within = _mm_castps_si128(
        _mm_shuffle_ps(_mm_castpd_ps(_mm_cmple_pd(lo2, lim_lo)), _mm_castpd_ps(_mm_cmple_pd(hi2, lim_hi)),
                       _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i near = _mm_and_si128(within, _mm_cmpgt_epi32(s, _mm_set1_epi32(-1)));
    const __m128 far = _mm_or_ps(_mm_and_ps(_mm_castsi128_ps(inside), fin), _mm_andnot_ps(_mm_castsi128_ps(inside), fout));
    const __m128i code_far = _mm_add_epi32(minus_two, _mm_andnot_si128(inside, one));  // -2 inside, -1 outside
    if (_mm_movemask_epi8(near) == 0) {
      // All far from the outline (the most, away from it): no roots.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(nearest + x), code_far);
      _mm_storeu_ps(delta + x, far);
      continue;
    }
    // The float root of the float square is settle_plain's
    // float(sqrt(double)): a double holds more than twice a float's digits,
    // so rounding the root to a double first changes nothing.
    const __m128 root = _mm_sqrt_ps(d2), in = _mm_castsi128_ps(inside);
    const __m128 d = _mm_or_ps(_mm_and_ps(in, root), _mm_andnot_ps(in, _mm_xor_ps(root, _mm_set1_ps(-0.0f))));
    const __m128 nearf = _mm_castsi128_ps(near);
    _mm_storeu_ps(delta + x, _mm_or_ps(_mm_and_ps(nearf, d), _mm_andnot_ps(nearf, far)));
    const __m128i side = _mm_and_si128(inside, one);
    const __m128i code_near = _mm_add_epi32(_mm_add_epi32(s, s), side);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(nearest + x),
                     _mm_or_si128(_mm_and_si128(near, code_near), _mm_andnot_si128(near, code_far)));
  }
#endif
  for (; x < width; ++x) settle_plain(nearest, delta, x, winding[x] != 0, l);
}

}  // namespace render::style
