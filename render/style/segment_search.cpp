// The field's search: each segment of the outline (a raster's traced one or
// the text's polygons) measures the pixels it may be nearest to
// (signed_distance.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "render/style/kernels.h"

#if TITLORA_SSE2
#include <emmintrin.h>
#endif

#include "platform/bands.h"
#include "render/style/rows.h"
#include "render/style/segment_areas.h"
#include "render/style/signed_distance.h"

namespace render::style {

namespace {

using namespace search;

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

}  // namespace

// The tie rule at a vertex where two segments of the outline meet: the one
// numbered lower measures the points whose nearest is that vertex (the
// whole corner's wedge), the other leaves them (their nearest point on it
// would be its end there). lo < t < hi along the segment (0 at its start,
// 1 at its end, 0 for a point) where it takes pixels.
void signed_distance::measured_ends(std::int32_t s, double& lo, double& hi) const {
  const std::int32_t before = prev_[std::size_t(s)], after = next_[std::size_t(s)];
  const segment& g = segments_[std::size_t(s)];
  const bool point = g.x0 == g.x1 && g.y0 == g.y1;
  lo = before >= 0 && before < s ? 0.0 : -std::numeric_limits<double>::infinity();
  hi = after >= 0 && after < s ? (point ? 0.0 : 1.0) : std::numeric_limits<double>::infinity();
}

// Every segment measures the pixels it may be nearest to, within reach:
// those beside it (the rectangle along it, reach to each side), and at each
// end, on the outer side of the turn the outline makes there, the corner's
// wedge (the points nearest to that vertex, which both segments that meet
// there measure, so that a pixel meets every segment at its least
// distance): for a turn by theta, the part of the band beyond the end
// within reach * sin(theta) of it (reach beyond a right angle, and the
// wedge's part across the segment's line), nearer to the vertex than to
// the two vertices back from it (on this side): a point whose nearest is
// the vertex is nearer to it than to any other point of the outline. A
// pixel within reach of the outline therefore meets every segment nearest
// to it.
// An end whose neighbour has no direction (a point), or where the outline
// turns back, is given a whole reach, on both sides.
// The rows of a band of the areas' search on more than one thread.
constexpr int band_rows = 32;

bool signed_distance::search_segments(progress& p, float* best2, int threads) {
  if (search_way_ == search_way::flood || (search_way_ == search_way::automatic && flood_pays()))
    return flood_segments(p, best2);
  const double pad = 1.0 / 1024;  // rounding's margin
  const double r = reach_ + pad;
  // Across a segment, the inside lies towards -n, n = (-uy, ux) (the filled
  // region on the outline's left, y down), the outside towards +n: each
  // side's area reaches that side's reach.
  const double r_in = reach_inside_ + pad, r_out = reach_outside_ + pad;
  // The half wedge at one end of f (at_end: its end, else its start) by the
  // turn from the segment before the corner to the one after it.
  // Only p nearer to the vertex (vx, vy) than to the outline's point w can
  // have the vertex for its nearest point: the half-plane on the vertex's
  // side of the two's bisector.
  const auto nearer_than = [&](convex_area& area, const segment_frame& f, double vx, double vy, double wx, double wy) {
    const double gx = wx - vx, gy = wy - vy, g2 = gx * gx + gy * gy;
    if (!(g2 > 0)) return;
    const double cu = gx * f.ux + gy * f.uy, cn = -gx * f.uy + gy * f.ux;
    add_side(area, f, cu, cn, (vx - f.ax) * gx + (vy - f.ay) * gy + g2 / 2 + pad * std::sqrt(g2));
  };
  // The frames of a chunk of the segments, and the turns at each one's
  // ends, computed once for all the bands (a chunk's at most, some 1.6 MB
  // however long the outline).
  std::unique_ptr<segment_frame[]> frames;  // each set before it is read: not zeroed first
  std::vector<double> end_turns, start_turns;
  std::size_t c0 = 0, c1 = 0;  // the chunk
  const auto frame_at = [&](std::int32_t j) {
    return std::size_t(j) >= c0 && std::size_t(j) < c1 ? frames[std::size_t(j) - c0]
                                                       : frame_of(segments_[std::size_t(j)]);
  };
  const auto corner = [&](const segment_frame& f, std::int32_t s, bool at_end, convex_area& area) {
    const std::int32_t other = at_end ? next_[std::size_t(s)] : prev_[std::size_t(s)];
    if (other >= 0 && other < s) return false;  // the vertex is the other's to measure (measured_ends)
    const double way = at_end ? 1 : -1;  // along u beyond the end
    const double base = at_end ? f.len : 0;
    double e = reach_, out = 0;  // out: the outer side, -1 or +1 along n; 0 both
    double across = 0;           // how far the wedge reaches across to the inner side
    if (other >= 0 && f.inv_len2 > 0) {
      const segment_frame o = frame_at(other);
      if (o.inv_len2 > 0) {
        const double ax = at_end ? f.ux : o.ux, ay = at_end ? f.uy : o.uy;
        const double bx = at_end ? o.ux : f.ux, by = at_end ? o.uy : f.uy;
        const double turn = ax * by - ay * bx;  // towards +n when positive
        if (turn != 0) out = turn > 0 ? -1 : 1;
        const double side_reach = out > 0 ? reach_outside_ : out < 0 ? reach_inside_ : reach_;
        // The wedge spans the turn theta from the normal: beyond the end
        // by reach sin(theta) up to a right angle, by reach beyond it, and
        // then back across the segment's line by -reach cos(theta).
        const double sine = half_turn_sine(ax, ay, bx, by), cosine = 1 - 2 * sine * sine;
        e = cosine >= 0 ? side_reach * (2 * sine * std::sqrt(1 - sine * sine)) : side_reach;
        if (out != 0 && cosine < 0) across = side_reach * -cosine;
      }
    }
    if (e <= 0) return false;
    const double alo = out > 0 ? -pad - across : -r_in, ahi = out < 0 ? pad + across : r_out;
    if (way > 0)
      rectangle(area, f, base - pad, base + e + pad, alo, ahi);
    else
      rectangle(area, f, base - e - pad, base + pad, alo, ahi);
    // The vertices one and two segments back from the corner (away from
    // it along the outline, on this side): a staircase's next step cuts the
    // wedge down to the part its own corner is nearest to.
    const segment& g = segments_[std::size_t(s)];
    const double vx = at_end ? g.x1 : g.x0, vy = at_end ? g.y1 : g.y0;
    const std::vector<std::int32_t>& back = at_end ? prev_ : next_;
    std::int32_t t = s;
    for (int k = 0; k < 2; ++k) {
      t = back[std::size_t(t)];
      if (t < 0 || t == s) break;
      const segment& h = segments_[std::size_t(t)];
      nearer_than(area, f, vx, vy, at_end ? h.x0 : h.x1, at_end ? h.y0 : h.y1);
    }
    return true;
  };
  // The rows of the areas' corners that hold pixel centres.
  const auto rows_of = [&](const convex_area* areas, int count, int& first, int& last) {
    double ylo = areas[0].ylo, yhi = areas[0].yhi;
    for (int k = 1; k < count; ++k) ylo = std::min(ylo, areas[k].ylo), yhi = std::max(yhi, areas[k].yhi);
    rows_within(ylo, yhi, height_, first, last);
  };
  // A segment's areas over the rows [first_row, end_row): on each row the
  // span from the first to the last pixel of its areas (a pixel measured
  // too many changes nothing, and one span costs less).
  const auto measure_areas = [&](const segment_frame& f, std::int32_t s, const convex_area* areas, int count,
                                 int first_row, int end_row) {
    int first = 0, last = -1;
    rows_of(areas, count, first, last);
    // Each area only on its own rows and one beyond: a row a pixel beyond
    // an area's corners misses it by far more than rounding (its sides
    // there lie a pixel or more apart along the row).
    int from[3], to[3];
    for (int k = 0; k < count; ++k) {
      rows_within(areas[k].ylo, areas[k].yhi, height_, from[k], to[k]);
      from[k] -= 1, to[k] += 1;
    }
    double t_lo, t_hi;
    measured_ends(s, t_lo, t_hi);
    const span_measure measure(f, s, width_, t_lo, t_hi);
    // A block of rows' spans, then their pixels.
    constexpr int block = 32;
    int x0s[block], x1s[block];
    const int last_row = std::min(last, end_row - 1);
    for (int yb = std::max(first, first_row); yb <= last_row; yb += block) {
      const int rows = std::min(block, last_row - yb + 1);
      for (int j = 0; j < rows; ++j) {
        const int y = yb + j;
        const double ey0 = y + 0.5 - f.ay;
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (int k = 0; k < count; ++k) {
          double xl = -std::numeric_limits<double>::infinity(), xh = -xl;
          if (y >= from[k] && y <= to[k] && area_on_row(areas[k], ey0, xl, xh))
            lo = std::min(lo, xl), hi = std::max(hi, xh);
        }
        x0s[j] = 1, x1s[j] = 0;  // none
        span_of(lo, hi, width_, x0s[j], x1s[j]);
      }
      for (int j = 0; j < rows; ++j) {
        if (x0s[j] > x1s[j]) continue;
        const int y = yb + j;
        const std::size_t row = std::size_t(y) * std::size_t(width_);
        measure(x0s[j], x1s[j], y + 0.5 - f.ay, best2 + row, nearest_.data() + row);
      }
    }
  };
  // A segment whose only area is its rectangle lo <= (p - a).u <= hi, within
  // reach across, and neither of whose pairs of sides runs along the rows
  // (most of the text's): each row's span from the two slabs, as
  // area_on_row and span_of find it, two rows at a time; then their pixels,
  // most rows holding one or two (none on many: the rectangle of a segment
  // that runs along the rows is short along them).
  const auto measure_rectangle = [&](const segment_frame& f, std::int32_t s, double lo, double hi, int first_row,
                                     int end_row) {
    double ylo = 0, yhi = 0;
    y_range(f, lo, hi, -r_in, r_out, ylo, yhi);
    int first = 0, last = -1;
    rows_within(ylo, yhi, height_, first, last);
    first = std::max(first, first_row), last = std::min(last, end_row - 1);
    const slab across = across_u(f, lo, hi), along = along_u(f, -r_in, r_out);
    double t_lo, t_hi;
    measured_ends(s, t_lo, t_hi);
    const span_measure measure(f, s, width_, t_lo, t_hi);
#if TITLORA_SSE2
    // Two rows at a time: their spans, then their first pixels as a pair,
    // their second ones where a row has two, and a longer span at once.
    const __m128d half = _mm_set1_pd(0.5), ax = _mm_set1_pd(f.ax), ay = _mm_set1_pd(f.ay), zero = _mm_setzero_pd();
    const __m128d right = _mm_set1_pd(double(width_ - 1));
    const __m128d l0 = _mm_set1_pd(across.lower), u0 = _mm_set1_pd(across.upper), c0 = _mm_set1_pd(across.c1);
    const __m128d l1 = _mm_set1_pd(along.lower), u1 = _mm_set1_pd(along.upper), c1 = _mm_set1_pd(along.c1);
    const std::size_t width = std::size_t(width_);
    float* const b2 = best2;
    std::int32_t* const near = nearest_.data();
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
            const std::size_t row = std::size_t(y) * width;
            measure.span(a0, a1, y + 0.5 - f.ay, b2 + row, near + row), on_a = 0;
          }
          if (on_b && b1 - b0 >= 2) {
            const std::size_t row = std::size_t(y + 1) * width;
            measure.span(b0, b1, y + 1.5 - f.ay, b2 + row, near + row), on_b = 0;
          }
        }
        // The pixels' centres from a: the rows' ey0, and x0 + 0.5 - ax.
        const std::size_t ia = std::size_t(y) * width + std::size_t(a0), ib = ia + width + std::size_t(b0 - a0);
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
    for (int y = first; y <= last; ++y) {
      const double ey0 = y + 0.5 - f.ay;
      const double xl = std::max(across.lower + ey0 * across.c1, along.lower + ey0 * along.c1);
      const double xh = std::min(across.upper + ey0 * across.c1, along.upper + ey0 * along.c1);
      int x0 = 0, x1 = 0;
      if (!(xl <= xh) || !span_of(xl, xh, width_, x0, x1)) continue;
      const std::size_t row = std::size_t(y) * std::size_t(width_);
      measure.span(x0, x1, ey0, best2 + row, nearest_.data() + row);
    }
#endif
  };
  // Bands of rows, each measured by every segment that reaches it, in the
  // segments' order: each pixel meets the same segments in the same order
  // for any number of threads. With more than one thread, bands of 32 rows,
  // each thread taking the next band not yet taken (the letters lie
  // unevenly down the picture), each band with the list of the chunk's
  // segments that reach it. A segment's areas lie within reach * sqrt(2) of
  // its ends (a corner's rectangle).
  const std::vector<platform::band> bands =
      platform::bands_of(height_, threads > 1 ? (height_ + band_rows - 1) / band_rows : 1);
  const double beyond = 1.5 * r + 1;
  const auto reaches = [&](const segment& g, const platform::band& b) {
    return !(std::max(g.y0, g.y1) + beyond < b.first_row || std::min(g.y0, g.y1) - beyond > b.end_row);
  };
  std::vector<std::vector<std::int32_t>> band_segments(bands.size() > 1 ? bands.size() : 0);
  constexpr std::size_t chunk = 16384;
  const std::size_t chunk_size = std::min(chunk, segments_.size());
  frames.reset(new segment_frame[chunk_size]), end_turns.resize(chunk_size), start_turns.resize(chunk_size);
  for (c0 = 0; c0 < segments_.size(); c0 += chunk) {
    if (!p.serve()) return false;
    c1 = std::min(segments_.size(), c0 + chunk);
    // The chunk's frames and turns, before the bands start (on this
    // thread: starting more costs about what the work does), the turn into
    // a segment of another chunk from its own frame.
    {
      const std::size_t from = c0, to = c1;
      frames_of(segments_.data() + from, to - from, frames.get() + (from - c0));
      const auto mine = [&](std::int32_t j) { return std::size_t(j) >= from && std::size_t(j) < to; };  // in the chunk
      const auto turn_at_end = [&](std::size_t i) {
        const std::int32_t j = next_[i];
        return j < 0 ? -1.0
                     : mild_turn(frames[i - c0],
                                 mine(j) ? frames[std::size_t(j) - c0] : frame_of(segments_[std::size_t(j)]), reach_);
      };
      std::size_t i = from;
#if TITLORA_SSE2
      // Two at a time where both turn into a segment of the chunk: the same
      // operations as mild_turn's.
      const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), half = _mm_set1_pd(0.5);
      const __m128d reach = _mm_set1_pd(reach_), none = _mm_set1_pd(-1.0);
      for (; i + 1 < to; i += 2) {
        const std::int32_t ja = next_[i], jb = next_[i + 1];
        if (!mine(ja) || !mine(jb)) {
          end_turns[i - c0] = turn_at_end(i), end_turns[i + 1 - c0] = turn_at_end(i + 1);
          continue;
        }
        const segment_frame &fa = frames[i - c0], &fb = frames[i + 1 - c0];
        const segment_frame &ga = frames[std::size_t(ja) - c0], &gb = frames[std::size_t(jb) - c0];
        const __m128d both = _mm_and_pd(_mm_cmpgt_pd(_mm_set_pd(fb.inv_len2, fa.inv_len2), zero),
                                        _mm_cmpgt_pd(_mm_set_pd(gb.inv_len2, ga.inv_len2), zero));
        const __m128d dot = _mm_add_pd(_mm_mul_pd(_mm_set_pd(fb.ux, fa.ux), _mm_set_pd(gb.ux, ga.ux)),
                                       _mm_mul_pd(_mm_set_pd(fb.uy, fa.uy), _mm_set_pd(gb.uy, ga.uy)));
        const __m128d c = _mm_min_pd(_mm_max_pd(dot, _mm_sub_pd(zero, one)), one);
        const __m128d e = _mm_mul_pd(reach, _mm_sqrt_pd(_mm_mul_pd(_mm_sub_pd(one, c), half)));
        const __m128d mild = _mm_and_pd(both, _mm_cmple_pd(e, one));
        const __m128d v = _mm_or_pd(_mm_and_pd(mild, e), _mm_andnot_pd(mild, none));
        _mm_storel_pd(&end_turns[i - c0], v), _mm_storeh_pd(&end_turns[i + 1 - c0], v);
      }
#endif
      for (; i < to; ++i) end_turns[i - c0] = turn_at_end(i);
      // The turn at each one's start: the one before's at its end.
      for (i = from; i < to; ++i) {
        const std::int32_t j = prev_[i];
        start_turns[i - c0] =
            j < 0 ? -1.0
            : mine(j) && next_[std::size_t(j)] == std::int32_t(i)
                ? end_turns[std::size_t(j) - c0]
                : mild_turn(mine(j) ? frames[std::size_t(j) - c0] : frame_of(segments_[std::size_t(j)]), frames[i - c0],
                            reach_);
      }
    }
    // Each band's segments of the chunk, in order.
    if (!band_segments.empty()) {
      for (auto& list : band_segments) list.clear();
      const double rows_per_band = double(height_) / double(bands.size());
      for (std::size_t i = c0; i < c1; ++i) {
        const segment& g = segments_[i];
        const double lo = std::min(g.y0, g.y1) - beyond, hi = std::max(g.y0, g.y1) + beyond;
        const auto first = std::size_t(std::clamp(std::floor(lo / rows_per_band) - 1, 0.0, double(bands.size() - 1)));
        const auto last = std::size_t(std::clamp(std::floor(hi / rows_per_band) + 1, 0.0, double(bands.size() - 1)));
        for (std::size_t k = first; k <= last; ++k)
          if (reaches(g, bands[k])) band_segments[k].push_back(std::int32_t(i));
      }
    }
    for_each_task(int(bands.size()), threads, [&](int band_index) {
      const platform::band& b = bands[std::size_t(band_index)];
      const std::vector<std::int32_t>* list = band_segments.empty() ? nullptr : &band_segments[std::size_t(band_index)];
      const std::size_t count_here = list ? list->size() : c1 - c0;
      convex_area areas[3];
      for (std::size_t n = 0; n < count_here; ++n) {
        const std::size_t i = list ? std::size_t((*list)[n]) : c0 + n;
        if (!reaches(segments_[i], b)) continue;
        const std::int32_t s = std::int32_t(i);
        const segment_frame& f = frames[i - c0];
        // A mild turn's wedge lies beyond the end by at most twice
        // mild_turn's (reach sin(theta) <= 2 reach sin(theta / 2), two
        // pixels), and within reach across: the rectangle itself, made that
        // much longer, holds it (at an end whose vertex the other segment
        // measures, measured_ends, it needs nothing). The flattened curves
        // of text turn a little at every vertex.
        const double e0 = start_turns[i - c0], e1 = end_turns[i - c0];
        const std::int32_t before = prev_[i], after = next_[i];
        const double grow0 = before >= 0 && before < s ? 0.0 : 2 * std::max(e0, 0.0);
        const double grow1 = after >= 0 && after < s ? 0.0 : 2 * std::max(e1, 0.0);
        const double lo = -pad - grow0, hi = f.len + pad + grow1;
        if (e0 >= 0 && e1 >= 0 && f.inv_ux != 0 && f.inv_uy != 0) {
          measure_rectangle(f, s, lo, hi, b.first_row, b.end_row);
          continue;
        }
        int count = 0;
        if (f.inv_len2 > 0)
          rectangle(areas[count++], f, lo, hi, -r_in, r_out);
        else
          rectangle(areas[count++], f, -r, r, -r, r);  // a point
        if (e0 < 0) count += corner(f, s, false, areas[count]) ? 1 : 0;
        if (e1 < 0) count += corner(f, s, true, areas[count]) ? 1 : 0;
        measure_areas(f, s, areas, count, b.first_row, b.end_row);
      }
    });
  }
  return true;
}

}  // namespace render::style
