// The sampled Gaussian's weighted sums along a line, for the blur
// (blur.cpp): the same integers on every processor, sixteen lanes at a
// time where it has AVX2, eight where it has SSE2, one at a time else
// (weighted_sum_tail, the plain reference).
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
// Whether every weight fits a signed 16-bit lane, as the pairs below take
// them (all but a kernel's middle tap for sigma below about 0.8 do).
static bool paired(const std::uint32_t* w, int taps) {
  for (int k = 0; k < taps; ++k)
    if (w[k] >= 32768) return false;
  return true;
}

// The taps two at a time: their levels interleaved and taken 32768 lower
// (signed), each pair of products summed by one multiply-add; the sum of
// w[k] (v - 32768) plus 32768 times the weights' total is the sum of w[k] v,
// all modulo 2^32, where it lies whole. An odd last tap is paired with
// itself at weight 0.
constexpr int most_pairs = 32;

struct tap_pairs {
  int count = 0;
  const std::uint16_t* in[2 * most_pairs];
  std::uint32_t weights[most_pairs];  // the pair's two weights, low and high half
  std::uint32_t offset = 32768;       // 32768 times the total, and the rounding
};

static tap_pairs pairs_of(const std::uint16_t* const* in, const std::uint32_t* w, int taps) {
  tap_pairs t;
  t.count = (taps + 1) / 2;
  for (int j = 0; j < t.count; ++j) {
    const int k = 2 * j;
    const bool two = k + 1 < taps;
    t.in[k] = in[k], t.in[k + 1] = two ? in[k + 1] : in[k];
    t.weights[j] = w[k] | (two ? w[k + 1] << 16 : 0);
  }
  for (int k = 0; k < taps; ++k) t.offset += 32768u * w[k];
  return t;
}

[[gnu::target("avx2")]] static void weighted_sum_avx2(const tap_pairs& t, std::size_t n, std::uint16_t* out,
                                                      std::size_t& done) {
  std::size_t x = 0;
  const __m256i half = _mm256_set1_epi32(32768), bias = _mm256_set1_epi16(-32768);
  const __m256i offset = _mm256_set1_epi32(static_cast<int>(t.offset));
  __m256i wp[most_pairs];
  for (int j = 0; j < t.count; ++j) wp[j] = _mm256_set1_epi32(static_cast<int>(t.weights[j]));
  for (; x + 16 <= n; x += 16) {
    __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
    for (int j = 0; j < t.count; ++j) {
      const __m256i a = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.in[2 * j] + x)), bias);
      const __m256i b =
          _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.in[2 * j + 1] + x)), bias);
      lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wp[j]));
      hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wp[j]));
    }
    lo = _mm256_srli_epi32(_mm256_add_epi32(lo, offset), 16);
    hi = _mm256_srli_epi32(_mm256_add_epi32(hi, offset), 16);
    // Within each 128-bit half, as the unpacking above did.
    const __m256i packed = _mm256_packs_epi32(_mm256_sub_epi32(lo, half), _mm256_sub_epi32(hi, half));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_xor_si256(packed, bias));
  }
  done = x;
}

// The same eight lanes at a time (SSE2).
static void weighted_sum_sse2(const tap_pairs& t, std::size_t n, std::uint16_t* out, std::size_t& done) {
  std::size_t x = 0;
  const __m128i half = _mm_set1_epi32(32768), bias = _mm_set1_epi16(-32768);
  const __m128i offset = _mm_set1_epi32(static_cast<int>(t.offset));
  __m128i wp[most_pairs];
  for (int j = 0; j < t.count; ++j) wp[j] = _mm_set1_epi32(static_cast<int>(t.weights[j]));
  for (; x + 8 <= n; x += 8) {
    __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
    for (int j = 0; j < t.count; ++j) {
      const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.in[2 * j] + x)), bias);
      const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.in[2 * j + 1] + x)), bias);
      lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), wp[j]));
      hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), wp[j]));
    }
    lo = _mm_srli_epi32(_mm_add_epi32(lo, offset), 16);
    hi = _mm_srli_epi32(_mm_add_epi32(hi, offset), 16);
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, half), _mm_sub_epi32(hi, half));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_xor_si128(packed, bias));
  }
  done = x;
}
#endif

void weighted_sum(const std::uint16_t* const* in, const std::uint32_t* w, int taps, std::size_t n,
                  std::uint16_t* out) {
  std::size_t x = 0;
#if TITLORA_SSE2
  if (taps <= 2 * most_pairs && paired(w, taps)) {
    const tap_pairs t = pairs_of(in, w, taps);
    if (kernels_use_avx2())
      weighted_sum_avx2(t, n, out, x);
    else
      weighted_sum_sse2(t, n, out, x);
    return weighted_sum_tail(in, w, taps, x, n, out);
  }
  // A weight of 2^15 or more (the middle of a very narrow kernel): each
  // product whole, from its low and high halves.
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
