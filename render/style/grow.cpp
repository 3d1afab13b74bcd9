/*
 * Turns the distance field into a plane of 16-bit coverage levels for the letters grown or shrunk
 * to an edge, optionally inverted and shifted. grown_coverage() sizes the plane, then runs its
 * rows on the threads; grown_row() settles most pixels by a scan and refines those near the edge
 * from the field's gradients. Each row writes only its own part of the plane.
 */
#include "render/style/grow.h"

#include <algorithm>

#include "platform/large_pages.h"
#include "render/style/row_scan.h"
#include "render/style/rows.h"
#include "render/style/style_math.h"

namespace render::style {

namespace {

// The levels of row y (w of them) into levels.
void grown_row(const signed_distance& field, double edge, bool smooth, bool inverse, int y, std::uint16_t* levels) {
  const int w = field.width();
  const float* deltas = field.deltas(y);
  constexpr int piece = 256;
  int xs[piece];
  double nx[piece], ny[piece];
  for (int from = 0; from < w; from += piece) {
    const int n = std::min(piece, w - from);
    // Covered or not by the centre, then the pixels the edge may cross.
    const int count = cover_scan(deltas + from, n, edge, smooth ? pixel_reach : 0.0, levels + from, xs);
    // The scan counts from the start of the piece, while the field and the row's arrays count from
    // the row's start.
    for (int i = 0; i < count; ++i) xs[i] += from;
    field.gradients(y, xs, count, nx, ny);
    for (int i = 0; i < count; ++i) {
      const double d0 = deltas[xs[i]];
      const pixel_spread spread(nx[i], ny[i]);
      const double r = spread.half_width();
      // Full or none when the whole spread lies on one side of the edge. With edge -2, d0 -2.2 and
      // r 0.5 it straddles, and share() gets 0.2.
      const double a = d0 - r >= edge ? 1.0 : d0 + r < edge ? 0.0 : spread.share(edge - d0, r);
      levels[xs[i]] = static_cast<std::uint16_t>(a * 65535 + 0.5);
    }
  }
  // Done last, so scanned and refined pixels are both flipped.
  if (inverse)
    for (int x = 0; x < w; ++x) levels[x] = static_cast<std::uint16_t>(65535 - levels[x]);
}

}  // namespace

bool grown_coverage(const signed_distance& field, double edge, bool smooth, bool inverse, int threads,
                    progress& p, level_plane& out, int dx, int dy) {
  const int w = field.width(), h = field.height();
  out.clear();
  platform::reserve_large(out, std::size_t(w) * std::size_t(h));
  // Sized before the threads start, as the rows write through pointers into it.
  out.resize(std::size_t(w) * std::size_t(h));
  const std::uint16_t absent = inverse ? 65535 : 0;
  const auto row = [&](int y) {
    std::uint16_t* levels = out.data() + std::size_t(y) * std::size_t(w);
    if (dx == 0 && dy == 0) return grown_row(field, edge, smooth, inverse, y, levels);
    const int sy = y - dy;
    // With w = 100, dx = 30 fills 30..99 from source 0..69; dx = 120 clamps both ends to 100,
    // leaving the row absent.
    const int x0 = std::clamp(dx, 0, w), x1 = std::clamp(w + dx, 0, w);  // where row sy lands
    if (sy < 0 || sy >= h || x0 >= x1) return std::fill(levels, levels + w, absent);
    // One buffer per thread, reused between rows and resized because the width may differ between
    // calls.
    thread_local std::vector<std::uint16_t> source;
    source.resize(std::size_t(w));
    grown_row(field, edge, smooth, inverse, sy, source.data());
    std::fill(levels, levels + x0, absent);
    std::copy(source.begin() + (x0 - dx), source.begin() + (x1 - dx), levels + x0);
    std::fill(levels + x1, levels + w, absent);
  };
  return for_each_row(h, threads, p, row);
}

}  // namespace render::style
