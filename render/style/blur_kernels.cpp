// The sampled Gaussian's weighted sums along a line, for the blur
// (blur.cpp): the same integers on every processor, sixteen lanes at a
// time where it has AVX2, eight where it has SSE2, one at a time else.
#include "render/style/blur_kernels.h"

#include "render/style/kernels.h"

#if TITLORA_SSE2
#include <immintrin.h>
#endif

namespace render::style {

// The plain reference, and the tail of the vector builds.
static void weighted_sum_tail(const std::uint16_t* const* in, const std::uint32_t* w, int taps, std::size_t x,
                       std::size_t n, std::uint16_t* out) {
  for (; x < n; ++x) {
    std::uint32_t s = 0;
    for (int k = 0; k < taps; ++k) s += w[k] * std::uint32_t(in[k][x]);
    out[x] = static_cast<std::uint16_t>((std::uint64_t(s) + 32768) >> 16);
  }
}

#if TITLORA_SSE2
[[gnu::target("avx2")]] static void weighted_sum_avx2(const std::uint16_t* const* in, const std::uint32_t* w, int taps,
                                               std::size_t n, std::uint16_t* out) {
  std::size_t x = 0;
  const __m256i half = _mm256_set1_epi32(32768), bias = _mm256_set1_epi16(-32768);
  for (; x + 16 <= n; x += 16) {
    __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
    for (int k = 0; k < taps; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in[k] + x));
      const __m256i wk = _mm256_set1_epi16(static_cast<short>(w[k]));
      const __m256i pl = _mm256_mullo_epi16(v, wk), ph = _mm256_mulhi_epu16(v, wk);
      // Within each 128-bit half, as the pack below undoes it.
      lo = _mm256_add_epi32(lo, _mm256_unpacklo_epi16(pl, ph));
      hi = _mm256_add_epi32(hi, _mm256_unpackhi_epi16(pl, ph));
    }
    lo = _mm256_srli_epi32(_mm256_add_epi32(lo, half), 16);
    hi = _mm256_srli_epi32(_mm256_add_epi32(hi, half), 16);
    const __m256i packed = _mm256_packs_epi32(_mm256_sub_epi32(lo, half), _mm256_sub_epi32(hi, half));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_xor_si256(packed, bias));
  }
  weighted_sum_tail(in, w, taps, x, n, out);
}
#endif

void weighted_sum(const std::uint16_t* const* in, const std::uint32_t* w, int taps, std::size_t n,
                  std::uint16_t* out) {
  std::size_t x = 0;
#if TITLORA_SSE2
  if (kernels_use_avx2()) return weighted_sum_avx2(in, w, taps, n, out);
  const __m128i half = _mm_set1_epi32(32768), bias = _mm_set1_epi16(-32768);
  for (; x + 8 <= n; x += 8) {
    __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
    for (int k = 0; k < taps; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[k] + x));
      const __m128i wk = _mm_set1_epi16(static_cast<short>(w[k]));
      const __m128i pl = _mm_mullo_epi16(v, wk), ph = _mm_mulhi_epu16(v, wk);
      lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(pl, ph));
      hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(pl, ph));
    }
    lo = _mm_srli_epi32(_mm_add_epi32(lo, half), 16);
    hi = _mm_srli_epi32(_mm_add_epi32(hi, half), 16);
    // 0..65535 packed through the signed range and back.
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, half), _mm_sub_epi32(hi, half));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_xor_si128(packed, bias));
  }
#endif
  weighted_sum_tail(in, w, taps, x, n, out);
}

}  // namespace render::style
