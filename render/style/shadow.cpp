#include "render/style/shadow.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "render/style/kernels.h"
#include "render/style/row_scan.h"
#include "render/style/style_math.h"

namespace render::style {

std::vector<std::uint32_t> blur_kernel(int blur) {
  const double sigma = blur / 2.0;
  const int radius = int(std::ceil(3 * sigma));
  std::vector<double> g(std::size_t(radius) + 1);
  double total = 0;
  for (int k = 0; k <= radius; ++k) {
    g[std::size_t(k)] = det_exp(-double(k) * k / (2 * sigma * sigma));
    total += k == 0 ? g[0] : 2 * g[std::size_t(k)];
  }
  std::vector<std::uint32_t> w(std::size_t(2 * radius + 1));
  std::int64_t sum = 0;
  for (int k = 1; k <= radius; ++k) {
    const auto v = static_cast<std::uint32_t>(g[std::size_t(k)] / total * 65536.0 + 0.5);
    w[std::size_t(radius - k)] = w[std::size_t(radius + k)] = v;
    sum += 2 * std::int64_t(v);
  }
  w[std::size_t(radius)] = static_cast<std::uint32_t>(65536 - sum);  // the rounding left over
  return w;
}

namespace {

// out[x] = (sum over k of w[k] in[k][x] + 2^15) >> 16 for x < n: the taps'
// inputs are 16-bit, the weights below 2^16 and summing to at most 2^16,
// so every sum fits 32 bits and the result 16. Sixteen lanes at a time
// where the processor has AVX2, eight where it has SSE2, the same integers
// any way.
void weighted_sum_tail(const std::uint16_t* const* in, const std::uint32_t* w, int taps, std::size_t x,
                       std::size_t n, std::uint16_t* out) {
  for (; x < n; ++x) {
    std::uint32_t s = 0;
    for (int k = 0; k < taps; ++k) s += w[k] * std::uint32_t(in[k][x]);
    out[x] = static_cast<std::uint16_t>((std::uint64_t(s) + 32768) >> 16);
  }
}

#ifdef __SSE2__
[[gnu::target("avx2")]] void weighted_sum_avx2(const std::uint16_t* const* in, const std::uint32_t* w, int taps,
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
#ifdef __SSE2__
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

}  // namespace

bool shadow_map::build(std::vector<std::uint16_t> cast, int width, int height, int blur, int opacity, int dx,
                       int dy, progress& p) {
  width_ = width, height_ = height, dx_ = dx, dy_ = dy;
  map_ = std::move(cast);
  scale_ = 1.0 / 65535;
  if (blur <= 0) return true;
  scale_ = opacity / 100.0 / 65535;
  const std::vector<std::uint32_t> w = blur_kernel(blur);
  const int r = int(w.size() / 2);
  const std::size_t W = std::size_t(width), H = std::size_t(height);
  // The shadow is cut at the strip's edges, whose margins hold its reach.
  // The sums are integers, so their order is free: the rows are blurred
  // through a line buffer, the columns a whole row at a time from a ring of
  // the rows they read. Every sum stays below 2^32, the weights summing to
  // 2^16.
  std::vector<std::uint16_t> line(W + 2 * std::size_t(r));
  std::vector<const std::uint16_t*> taps(w.size());
  for (std::size_t y = 0; y < H; ++y) {
    if (!p.serve()) return false;
    std::uint16_t* row = map_.data() + y * W;
    if (std::all_of(row, row + W, [](std::uint16_t v) { return v == 0; })) continue;
    // Padded with zeros: a weight outside the row adds nothing.
    std::copy(row, row + W, line.begin() + r);
    for (std::size_t k = 0; k < taps.size(); ++k) taps[k] = line.data() + k;
    weighted_sum(taps.data(), w.data(), int(taps.size()), W, row);
  }
  const std::size_t ring = 2 * std::size_t(r) + 1;
  std::vector<std::uint16_t> rows(ring * W);  // input row y at slot y % ring
  const auto slot = [&](std::size_t y) { return rows.data() + (y % ring) * W; };
  for (std::size_t y = 0; y < std::min(H, std::size_t(r)); ++y) std::copy_n(map_.data() + y * W, W, slot(y));
  for (std::size_t y = 0; y < H; ++y) {
    if (!p.serve()) return false;
    if (y + std::size_t(r) < H) std::copy_n(map_.data() + (y + std::size_t(r)) * W, W, slot(y + std::size_t(r)));
    // Rows beyond the strip add nothing.
    const int k0 = std::max(-r, -int(y)), k1 = std::min(r, int(H - 1 - y));
    for (int k = k0; k <= k1; ++k) taps[std::size_t(k - k0)] = slot(std::size_t(int(y) + k));
    weighted_sum(taps.data(), w.data() + (k0 + r), k1 - k0 + 1, W, map_.data() + y * W);
  }
  return true;
}

int shadow_map::row_view::same_until(int x, int end) const {
  const std::uint16_t v = at(x);
  int e = x + 1;
  if (!row) return end;
  // Before the kept row, zeros.
  if (e < from) {
    if (v != 0) return e;
    e = from;
  }
  if (e >= end) return end;
  if (e < to) {
    const int stop = std::min(to, end);
    e = first_other(row, e - from, stop - from, v) + from;
    if (e < stop) return e;
    if (e >= end) return end;
  }
  // Beyond it, zeros again.
  return v == 0 ? end : e;
}

int shadow_offset_x(const settings::style_params& p, int shadow_x) { return shadow_x + p.shadow_dx; }
int shadow_offset_y(const settings::style_params& p, int shadow_y) { return shadow_y + p.shadow_dy; }
int shadow_blur_radius(const settings::style_params& p) {
  return p.shadow_blur > 0 ? int(std::ceil(3 * (p.shadow_blur / 2.0))) : 0;
}

}  // namespace render::style
