// Each vector kernel of the style pass against its plain reference, on
// values that take every branch: NaN, infinities, the clamps' ends, exact
// halves and ties at the bounds. (In the plain kernels' build both sides
// are the reference; the style tests there check the same bytes.)
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "render/style/bevel.h"
#include "render/style/kernels.h"
#include "render/style/pixel_kernels.h"
#include "render/style/row_scan.h"
#include "render/style/segment_frame_kernels.h"

namespace {

using namespace render::style;

std::vector<double> awkward_values() {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {nan, inf, -inf, -0.0, 0.0, 0.49999999, 0.5, 1.5, 254.5, 254.49999, 255, 255.5, 256, -1, 1e300};
  std::mt19937 random(7);
  std::uniform_real_distribution<double> any(-20, 280);
  for (int i = 0; i < 400; ++i) v.push_back(any(random));
  for (int i = 0; i < 100; ++i) v.push_back(std::floor(any(random)) + 0.5);
  return v;
}

TEST(StyleKernels, PixelBytesAreThePlainReferences) {
  const std::vector<double> v = awkward_values();
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double b = v[i], g = v[(i * 7 + 1) % v.size()], r = v[(i * 13 + 2) % v.size()], a = v[(i * 31 + 3) % v.size()];
    EXPECT_EQ(pixel_bytes(b, g, r, a), pixel_bytes_plain(b, g, r, a)) << b << ' ' << g << ' ' << r << ' ' << a;
  }
}

TEST(StyleKernels, RowScansAreThePlainReferences) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> any(-3, 3);
  for (int n : {0, 1, 3, 4, 7, 64, 257}) {
    SCOPED_TRACE(n);
    std::vector<float> deltas(std::size_t(n) + 1);
    for (float& d : deltas) d = std::round(any(random) * 4) / 4;  // ties at the edge and the radius
    if (n > 2) deltas[1] = std::numeric_limits<float>::quiet_NaN();
    for (const double edge : {-1.0, 0.0, 0.25}) {
      std::vector<std::uint16_t> out(std::size_t(n) + 1), plain_out(std::size_t(n) + 1);
      std::vector<int> xs(std::size_t(n) + 1), plain_xs(std::size_t(n) + 1);
      const int count = cover_scan(deltas.data(), n, edge, 0.70711, out.data(), xs.data());
      const int plain = cover_scan_plain(deltas.data(), 0, n, edge, 0.70711, plain_out.data(), plain_xs.data());
      ASSERT_EQ(count, plain);
      EXPECT_EQ(out, plain_out);
      EXPECT_EQ(std::vector<int>(xs.begin(), xs.begin() + count), std::vector<int>(plain_xs.begin(), plain_xs.begin() + plain));
      for (int from = 0; from <= n; from += 3) {
        EXPECT_EQ(first_other(out.data(), from, n, 0), first_other_plain(out.data(), from, n, 0));
        EXPECT_EQ(first_other(out.data(), from, n, 65535), first_other_plain(out.data(), from, n, 65535));
        EXPECT_EQ(first_outside(deltas.data(), from, n, -0.5f, 1.25f), first_outside_plain(deltas.data(), from, n, -0.5f, 1.25f));
      }
    }
  }
}

// Segments of every kind: points, axis-aligned, tiny components that the
// inverse takes as zero, and an odd count so that the tail runs.
TEST(StyleKernels, SegmentFramesAreThePlainReferences) {
  std::vector<segment> g = {{1, 2, 1, 2}, {0, 0, 5, 0}, {3, 1, 3, -4}, {0, 0, 1e-13f, 1}, {2.5f, 7.25f, -3, 9}};
  std::mt19937 random(5);
  std::uniform_real_distribution<float> any(-50, 50);
  for (int i = 0; i < 40; ++i) g.push_back({any(random), any(random), any(random), any(random)});
  std::vector<search::segment_frame> frames(g.size());
  search::frames_of(g.data(), g.size(), frames.data());
  for (std::size_t i = 0; i < g.size(); ++i) {
    const search::segment_frame f = search::frame_of(g[i]), &k = frames[i];
    const double a[] = {f.ax, f.ay, f.ux, f.uy, f.len, f.dx, f.dy, f.inv_len2, f.inv_ux, f.inv_uy};
    const double b[] = {k.ax, k.ay, k.ux, k.uy, k.len, k.dx, k.dy, k.inv_len2, k.inv_ux, k.inv_uy};
    for (int j = 0; j < 10; ++j) EXPECT_EQ(std::memcmp(&a[j], &b[j], sizeof(double)), 0) << i << ' ' << j;
  }
}

// The bevel's light at many points against light() at each, the layer's
// rule (lit within low..high) applied: every style and technique, soften
// and a contour, colours over nothing, half covered and opaque, gradients
// of none, of one axis and across, deltas at and beyond the slopes' ends and
// ridges, and a count with a tail; on the AVX2 build and on the one for any
// processor.
TEST(StyleKernels, BevelLightsAreThePlainReferences) {
  using settings::bevel_style, settings::bevel_technique;
  struct setup {
    bevel_style style;
    bevel_technique technique;
    int size, soften, contour, altitude, highlight_blend, shade_blend;
  };
  const setup setups[] = {
      {bevel_style::inner, bevel_technique::smooth, 6, 0, 0, 30, 2, 1},
      {bevel_style::inner, bevel_technique::chisel_hard, 5, 0, 0, 45, 2, 1},
      {bevel_style::outer, bevel_technique::chisel_soft, 4, 2, 0, 60, 2, 1},
      {bevel_style::emboss, bevel_technique::smooth, 7, 0, 3, 90, 2, 1},
      {bevel_style::pillow_emboss, bevel_technique::chisel_hard, 6, 3, 0, 0, 2, 1},
      {bevel_style::inner, bevel_technique::smooth, 6, 0, 0, 30, 4, 8},  // other modes: light() at each
  };
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(-1, 1), share(0, 1);
  for (const setup& u : setups) {
    settings::style_params p;
    p.bevel_style = u.style, p.bevel_technique = u.technique, p.bevel_size = u.size, p.bevel_soften = u.soften;
    p.bevel_contour = u.contour, p.light_altitude = u.altitude, p.highlight_blend = u.highlight_blend;
    p.shade_blend = u.shade_blend, p.highlight_color = 0xFFEE80, p.shade_color = 0x402010;
    const bevel b(p);
    ASSERT_TRUE(b.on());
    std::vector<double> deltas = {b.low(), b.high(), std::nextafter(b.low(), -1e9), std::nextafter(b.high(), 1e9)};
    for (double r : b.ridges()) deltas.insert(deltas.end(), {r, std::nextafter(r, -1e9), std::nextafter(r, 1e9)});
    for (int i = 0; i < 200; ++i) deltas.push_back(b.low() - 1 + (b.high() - b.low() + 2) * share(random));
    deltas.push_back(std::numeric_limits<double>::quiet_NaN());
    const int n = int(deltas.size());
    std::vector<double> nx(deltas.size()), ny(deltas.size());
    std::vector<rgba> colours(deltas.size());
    for (int i = 0; i < n; ++i) {
      const double angle = 3.14159 * unit(random);
      nx[i] = i % 7 == 0 ? 0 : i % 7 == 1 ? 1 : std::cos(angle), ny[i] = i % 7 == 0 ? 0 : i % 7 == 1 ? 0 : std::sin(angle);
      const double a = i % 3 == 0 ? 1 : i % 3 == 1 ? 0 : share(random);
      colours[i] = {200 * a * share(random), 120 * a, 255 * a * share(random), a};
    }
    for (const bool plain : {false, true}) {
      SCOPED_TRACE(plain);
      use_plain_kernels(plain);
      std::vector<rgba> lit = colours;
      b.light_all(n, deltas.data(), nx.data(), ny.data(), lit.data());
      use_plain_kernels(false);
      for (int i = 0; i < n; ++i) {
        const rgba want = deltas[i] >= b.low() && deltas[i] <= b.high() ? b.light(colours[i], deltas[i], nx[i], ny[i])
                                                                         : colours[i];
        EXPECT_EQ(std::memcmp(&want, &lit[i], sizeof want), 0) << i << " at " << deltas[i];
      }
    }
  }
}

}  // namespace
