// A pixel's four channels as its bytes: to_byte() of each (style_math.h),
// packed b lowest. With SSE2 two channels at a time: its maximum with 0 and
// minimum with 255 are to_byte's clamps exactly (NaN gives 0, and 255
// either way at 255), so the bytes are those of the plain reference.
#pragma once

#include <cstdint>

#include "render/style/kernels.h"
#include "render/style/style_math.h"

#if TITLORA_SSE2
#include <emmintrin.h>
#endif

namespace render::style {

// The plain reference.
inline std::uint32_t pixel_bytes_plain(double b, double g, double r, double a) {
  return to_byte(a) << 24 | to_byte(r) << 16 | to_byte(g) << 8 | to_byte(b);
}

[[gnu::always_inline]] inline std::uint32_t pixel_bytes(double b, double g, double r, double a) {
#if TITLORA_SSE2
  const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(255), half = _mm_set1_pd(0.5);
  const auto bytes = [&](__m128d v) __attribute__((always_inline)) {
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_max_pd(v, zero), top), half));
  };
  const __m128i c = _mm_unpacklo_epi64(bytes(_mm_set_pd(g, b)), bytes(_mm_set_pd(a, r)));
  const __m128i words = _mm_packs_epi32(c, c);
  return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
  return pixel_bytes_plain(b, g, r, a);
#endif
}

}  // namespace render::style
