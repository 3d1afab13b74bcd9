// The field's segment search's kernels (segment_search.cpp): a segment
// measuring the pixels of its rows (span_measure), a plain rectangle's rows
// two at a time (rectangle_rows) and the mild turns at the segments' ends
// two at a time (end_turns_of). Where SSE2 is there, each lane goes through
// the same operations in the same order as the plain reference beside it,
// so the field is the same; the plain kernels' build (kernels.h) runs the
// references alone. Included by the style sources alone, which build
// without fused multiply-adds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "render/style/kernels.h"
#include "render/style/segment_areas.h"

#if TITLORA_SSE2
#include <emmintrin.h>
#endif

namespace render::style::search {

// Measures one segment at the pixel centres of its rows: each pixel takes
// it where it is nearer than the pixel's best so far (squared, as a float),
// the first at a tie. Without a branch, two pixels at a time where SSE2 is there:
// each lane by the same operations in the same order as the scalar loop,
// so the same results. A span of one or two pixels (most rows of a segment
// that runs along them) is one pair, the pixel beside it kept as it was.
class span_measure {
 public:
  // lo, hi: the positions along it it takes pixels at (measured_ends).
  span_measure(const segment_frame& f, std::int32_t s, int width, double lo, double hi)
      : f_(f), s_(s), width_(width), lo_(lo), hi_(hi) {
#if TITLORA_SSE2
    dx_ = _mm_set1_pd(f.dx), dy_ = _mm_set1_pd(f.dy), inv_ = _mm_set1_pd(f.inv_len2), ax_ = _mm_set1_pd(f.ax);
    ay_ = _mm_set1_pd(f.ay);
    lov_ = _mm_set1_pd(lo), hiv_ = _mm_set1_pd(hi);
    id_ = _mm_set1_epi32(s);
#endif
  }

  // The pixels x0..x1 of the row whose centre line lies ey0 below a
  // (0 <= x0, x1 < width); the row's b2 and near from its first pixel.
  [[gnu::always_inline]] void operator()(int x0, int x1, double ey0, float* b2, std::int32_t* near) const {
#if TITLORA_SSE2
    if (x1 - x0 < 2 && width_ >= 2) {
      const int at = std::min(x0, width_ - 2);
      const __m128d xs = _mm_set_pd(double(at + 1), double(at));
      const __m128d within =
          _mm_and_pd(_mm_cmpge_pd(xs, _mm_set1_pd(double(x0))), _mm_cmple_pd(xs, _mm_set1_pd(double(x1))));
      pair(xs, within, ey0, ey0 * f_.dy, b2 + at, near + at);
      return;
    }
#endif
    span(x0, x1, ey0, b2, near);
  }

  // The same for a span of any length.
  [[gnu::noinline]] void span(int x0, int x1, double ey0, float* b2, std::int32_t* near) const {
    const double along_y = ey0 * f_.dy;
    int x = x0;
#if TITLORA_SSE2
    const __m128d all = _mm_castsi128_pd(_mm_set1_epi32(-1)), two = _mm_set1_pd(2.0);
    __m128d xs = _mm_set_pd(double(x + 1), double(x));
    for (; x + 1 <= x1; x += 2, xs = _mm_add_pd(xs, two)) pair(xs, all, ey0, along_y, b2 + x, near + x);
#endif
    for (; x <= x1; ++x) one(x, ey0, along_y, b2, near);
  }

#if TITLORA_SSE2
  // Two pixels of different rows, at ia and ib, their centres ex0 and ey0
  // from a, each where its on is 1; one that is not on is measured into a
  // scratch pixel instead (set, since its lane is computed all the same).
  [[gnu::always_inline]] void two(__m128d ex0, __m128d ey0, std::size_t ia, std::size_t ib, int on_a, int on_b,
                                  float* b2, std::int32_t* near) const {
    float scratch2[2] = {0, 0};
    std::int32_t scratch[2] = {0, 0};
    float* const pa = on_a ? b2 + ia : scratch2;
    float* const pb = on_b ? b2 + ib : scratch2 + 1;
    std::int32_t* const na = on_a ? near + ia : scratch;
    std::int32_t* const nb = on_b ? near + ib : scratch + 1;
    __m128d t = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(ex0, dx_), _mm_mul_pd(ey0, dy_)), inv_);
    const __m128d ends = _mm_and_pd(_mm_cmpgt_pd(t, lov_), _mm_cmplt_pd(t, hiv_));
    t = _mm_min_pd(_mm_max_pd(t, _mm_setzero_pd()), _mm_set1_pd(1.0));
    const __m128d ex = _mm_sub_pd(ex0, _mm_mul_pd(t, dx_)), ey = _mm_sub_pd(ey0, _mm_mul_pd(t, dy_));
    const __m128d d2 = _mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey));
    const __m128d old2 = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(pa), _mm_load_ss(pb)));
    const __m128d nearer = _mm_and_pd(ends, _mm_cmplt_pd(d2, old2));
    const __m128 kept = _mm_cvtpd_ps(_mm_or_pd(_mm_and_pd(nearer, d2), _mm_andnot_pd(nearer, old2)));
    _mm_store_ss(pa, kept);
    _mm_store_ss(pb, _mm_shuffle_ps(kept, kept, _MM_SHUFFLE(1, 1, 1, 1)));
    const int m = _mm_movemask_pd(nearer);
    *na = m & 1 ? s_ : *na;
    *nb = m & 2 ? s_ : *nb;
  }
#endif

  // The pixel x alone (along_y: ey0 dy).
  [[gnu::always_inline]] void one(int x, double ey0, double along_y, float* b2, std::int32_t* near) const {
    const double ex0 = x + 0.5 - f_.ax;
    double t = (ex0 * f_.dx + along_y) * f_.inv_len2;
    const bool ends = t > lo_ && t < hi_;
    t = 0.0 < t ? t : 0.0;
    t = t < 1.0 ? t : 1.0;
    const double ex = ex0 - t * f_.dx, ey = ey0 - t * f_.dy;
    const double d2 = ex * ex + ey * ey;
    const double old2 = b2[x];
    const bool nearer = ends && d2 < old2;
    b2[x] = float(nearer ? d2 : old2);
    near[x] = nearer ? s_ : near[x];
  }

 private:
#if TITLORA_SSE2
  // The two pixels at xs of a row, those within measured.
  [[gnu::always_inline]] void pair(__m128d xs, __m128d within, double ey0, double along_y, float* b2,
                                   std::int32_t* near) const {
    const __m128d ex0 = _mm_sub_pd(_mm_add_pd(xs, _mm_set1_pd(0.5)), ax_);
    __m128d t = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(ex0, dx_), _mm_set1_pd(along_y)), inv_);
    const __m128d ends = _mm_and_pd(_mm_cmpgt_pd(t, lov_), _mm_cmplt_pd(t, hiv_));
    t = _mm_min_pd(_mm_max_pd(t, _mm_setzero_pd()), _mm_set1_pd(1.0));
    const __m128d ex = _mm_sub_pd(ex0, _mm_mul_pd(t, dx_)), ey = _mm_sub_pd(_mm_set1_pd(ey0), _mm_mul_pd(t, dy_));
    const __m128d d2 = _mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey));
    const __m128d old2 = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b2))));
    const __m128d nearer = _mm_and_pd(_mm_and_pd(within, ends), _mm_cmplt_pd(d2, old2));
    const __m128d kept = _mm_or_pd(_mm_and_pd(nearer, d2), _mm_andnot_pd(nearer, old2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b2), _mm_castps_si128(_mm_cvtpd_ps(kept)));
    const __m128i take = _mm_shuffle_epi32(_mm_castpd_si128(nearer), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i was = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(near));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(near),
                     _mm_or_si128(_mm_and_si128(take, id_), _mm_andnot_si128(take, was)));
  }

  __m128d dx_, dy_, inv_, ax_, ay_, lov_, hiv_;
  __m128i id_;
#endif
  const segment_frame& f_;
  std::int32_t s_;
  int width_;
  double lo_, hi_;
};

// The rows first..last of a segment's rectangle, each bounded along the row
// by the slabs across and along the segment (area_on_row's bounds from the
// two, span_of's pixel centres), measured: row by row, each row's span at
// once.
inline void rectangle_rows_plain(const segment_frame& f, const span_measure& measure, const slab& across,
                                 const slab& along, int first, int last, int width, float* best2,
                                 std::int32_t* nearest) {
  for (int y = first; y <= last; ++y) {
    const double ey0 = y + 0.5 - f.ay;
    const double xl = std::max(across.lower + ey0 * across.c1, along.lower + ey0 * along.c1);
    const double xh = std::min(across.upper + ey0 * across.c1, along.upper + ey0 * along.c1);
    int x0 = 0, x1 = 0;
    if (!(xl <= xh) || !span_of(xl, xh, width, x0, x1)) continue;
    const std::size_t row = std::size_t(y) * std::size_t(width);
    measure.span(x0, x1, ey0, best2 + row, nearest + row);
  }
}

// The same, two rows at a time where SSE2 is there: their spans, then their
// first pixels as a pair, their second ones where a row has two, and a
// longer span at once (most rows of the text's segments hold one or two
// pixels).
inline void rectangle_rows(const segment_frame& f, const span_measure& measure, const slab& across, const slab& along,
                           int first, int last, int width, float* best2, std::int32_t* nearest) {
#if TITLORA_SSE2
  // Two rows at a time: their spans, then their first pixels as a pair,
  // their second ones where a row has two, and a longer span at once.
  const __m128d half = _mm_set1_pd(0.5), ax = _mm_set1_pd(f.ax), ay = _mm_set1_pd(f.ay), zero = _mm_setzero_pd();
  const __m128d right = _mm_set1_pd(double(width - 1));
  const __m128d l0 = _mm_set1_pd(across.lower), u0 = _mm_set1_pd(across.upper), c0 = _mm_set1_pd(across.c1);
  const __m128d l1 = _mm_set1_pd(along.lower), u1 = _mm_set1_pd(along.upper), c1 = _mm_set1_pd(along.c1);
  const std::size_t row_size = std::size_t(width);
  float* const b2 = best2;
  std::int32_t* const near = nearest;
  // First the spans of a block of rows, without a branch; then their
  // pixels, whose branches wait only on what the first loop stored.
  constexpr int block = 16;  // pairs of rows
  __m128d ey0s[block];
  std::int32_t x0s[2 * block], x1s[2 * block], ons[block];
  for (int yb = first; yb <= last; yb += 2 * block) {
    const int pairs = std::min(block, (last - yb) / 2 + 1);
    for (int k = 0; k < pairs; ++k) {
      const int y = yb + 2 * k;
      const __m128d ey0 = _mm_sub_pd(_mm_add_pd(_mm_set_pd(double(y + 1), double(y)), half), ay);
      const __m128d xl = _mm_max_pd(_mm_add_pd(l0, _mm_mul_pd(ey0, c0)), _mm_add_pd(l1, _mm_mul_pd(ey0, c1)));
      const __m128d xh = _mm_min_pd(_mm_add_pd(u0, _mm_mul_pd(ey0, c0)), _mm_add_pd(u1, _mm_mul_pd(ey0, c1)));
      const __m128d from = _mm_max_pd(_mm_sub_pd(xl, half), zero), to = _mm_min_pd(_mm_sub_pd(xh, half), right);
      // Pixel centres from..to: x0 rounded up, x1 down (where on, both
      // within the row).
      __m128i x0 = _mm_cvttpd_epi32(from);
      const __m128d short_of = _mm_cmplt_pd(_mm_cvtepi32_pd(x0), from);
      x0 = _mm_sub_epi32(x0, _mm_shuffle_epi32(_mm_castpd_si128(short_of), _MM_SHUFFLE(2, 0, 2, 0)));
      const __m128i x1 = _mm_cvttpd_epi32(to);
      ey0s[k] = ey0;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(x0s + 2 * k), x0);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(x1s + 2 * k), x1);
      ons[k] = _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(xl, xh), _mm_cmple_pd(from, to)));
    }
    for (int k = 0; k < pairs; ++k) {
      const int y = yb + 2 * k;
      const int a0 = x0s[2 * k], a1 = x1s[2 * k], b0 = x0s[2 * k + 1], b1 = x1s[2 * k + 1];
      int on_a = (ons[k] & 1) & int(a0 <= a1), on_b = (ons[k] >> 1) & int(b0 <= b1) & int(y + 1 <= last);
      if ((on_a & int(a1 - a0 >= 2)) | (on_b & int(b1 - b0 >= 2))) {
        if (on_a && a1 - a0 >= 2) {
          const std::size_t row = std::size_t(y) * row_size;
          measure.span(a0, a1, y + 0.5 - f.ay, b2 + row, near + row), on_a = 0;
        }
        if (on_b && b1 - b0 >= 2) {
          const std::size_t row = std::size_t(y + 1) * row_size;
          measure.span(b0, b1, y + 1.5 - f.ay, b2 + row, near + row), on_b = 0;
        }
      }
      // The pixels' centres from a: the rows' ey0, and x0 + 0.5 - ax.
      const std::size_t ia = std::size_t(y) * row_size + std::size_t(a0), ib = ia + row_size + std::size_t(b0 - a0);
      const __m128i x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(x0s + 2 * k));
      const __m128d ex0 = _mm_sub_pd(_mm_add_pd(_mm_cvtepi32_pd(x0), half), ax);
      measure.two(ex0, ey0s[k], ia, ib, on_a, on_b, b2, near);
      on_a &= int(a1 > a0), on_b &= int(b1 > b0);
      if (on_a | on_b) {
        const __m128d ex1 = _mm_sub_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_sub_epi32(x0, _mm_set1_epi32(-1))), half), ax);
        measure.two(ex1, ey0s[k], ia + 1, ib + 1, on_a, on_b, b2, near);
      }
    }
  }
#else
  rectangle_rows_plain(f, measure, across, along, first, last, width, best2, nearest);
#endif
}

// The turn at the end of each segment from..to-1 of a chunk into the one
// after it (next), as mild_turn gives it, into turns[i - from]; frames[k]
// is segment from + k's. turn_at_end(i) is the plain reference, and gives
// the turns into a segment outside the chunk; where SSE2 is there, two at
// a time where both turn into the chunk, by mild_turn's operations.
template <class Turn>
inline void end_turns_of(const segment_frame* frames, const std::int32_t* next, std::size_t from, std::size_t to,
                         double reach, double* turns, Turn&& turn_at_end) {
  std::size_t i = from;
#if TITLORA_SSE2
  const auto mine = [&](std::int32_t j) { return std::size_t(j) >= from && std::size_t(j) < to; };
  // Two at a time where both turn into a segment of the chunk: the same
  // operations as mild_turn's.
  const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), half = _mm_set1_pd(0.5);
  const __m128d reaches = _mm_set1_pd(reach), none = _mm_set1_pd(-1.0);
  for (; i + 1 < to; i += 2) {
    const std::int32_t ja = next[i], jb = next[i + 1];
    if (!mine(ja) || !mine(jb)) {
      turns[i - from] = turn_at_end(i), turns[i + 1 - from] = turn_at_end(i + 1);
      continue;
    }
    const segment_frame &fa = frames[i - from], &fb = frames[i + 1 - from];
    const segment_frame &ga = frames[std::size_t(ja) - from], &gb = frames[std::size_t(jb) - from];
    const __m128d both = _mm_and_pd(_mm_cmpgt_pd(_mm_set_pd(fb.inv_len2, fa.inv_len2), zero),
                                    _mm_cmpgt_pd(_mm_set_pd(gb.inv_len2, ga.inv_len2), zero));
    const __m128d dot = _mm_add_pd(_mm_mul_pd(_mm_set_pd(fb.ux, fa.ux), _mm_set_pd(gb.ux, ga.ux)),
                                   _mm_mul_pd(_mm_set_pd(fb.uy, fa.uy), _mm_set_pd(gb.uy, ga.uy)));
    const __m128d c = _mm_min_pd(_mm_max_pd(dot, _mm_sub_pd(zero, one)), one);
    const __m128d e = _mm_mul_pd(reaches, _mm_sqrt_pd(_mm_mul_pd(_mm_sub_pd(one, c), half)));
    const __m128d mild = _mm_and_pd(both, _mm_cmple_pd(e, one));
    const __m128d v = _mm_or_pd(_mm_and_pd(mild, e), _mm_andnot_pd(mild, none));
    _mm_storel_pd(&turns[i - from], v), _mm_storeh_pd(&turns[i + 1 - from], v);
  }
#endif
  for (; i < to; ++i) turns[i - from] = turn_at_end(i);
}

}  // namespace render::style::search
