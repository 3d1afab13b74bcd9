// Blend modes and contours against values worked out by hand from their
// formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "render/style/blend.h"
#include "render/style/contour.h"

namespace {

using render::style::blend_byte;
using render::style::blend_mode;

// Channels blend separately, so one grey source byte is tried against each backdrop byte. At full
// opacity the products are 32.1, 64.3 and 96.4, and the tolerance of 1 accepts them rounded either
// way.
TEST(StyleBlend, MultiplyOfGreyOverBlueGivesTheProductOfEachChannel) {
  // 0x808080 over 0x4080C0: 64 * 128 / 255, 128 * 128 / 255, 192 * 128 / 255.
  EXPECT_NEAR(blend_byte(blend_mode::multiply, 0x40, 0x80, 100), 0x20, 1);
  EXPECT_NEAR(blend_byte(blend_mode::multiply, 0x80, 0x80, 100), 0x40, 1);
  EXPECT_NEAR(blend_byte(blend_mode::multiply, 0xC0, 0x80, 100), 0x60, 1);
}

TEST(StyleBlend, EachModeOfOneChannelMatchesItsFormula) {
  struct row {
    blend_mode mode;
    // Backdrop and source are bytes, opacity is a percentage that mixes the mode's result with the
    // backdrop: normal 128 over 64 at 50 gives 96.
    int backdrop, source, opacity, expected;
  };
  // Modes with a branch get a row on each side of it. Overlay chooses by the backdrop and hard
  // light by the source. Soft light with a light source takes the square root for backdrop 64,
  // just above a quarter of 255, and the polynomial for 32. Colour dodge with source 255 would
  // divide by zero, so black must stay 0 and anything brighter become 255. Linear dodge of 200 and
  // 128 must stop at 255 instead of wrapping.
  const row rows[] = {
      {blend_mode::normal, 64, 128, 100, 128},
      {blend_mode::normal, 64, 128, 50, 96},
      {blend_mode::screen, 64, 128, 100, 160},       // 64 + 128 - 64 * 128 / 255 = 159.9
      {blend_mode::screen, 192, 128, 100, 224},      // 192 + 128 - 96.4
      {blend_mode::multiply, 64, 128, 50, 48},       // (32.1 + 64) / 2
      {blend_mode::overlay, 64, 128, 100, 64},       // backdrop dark: 2 * 64 * 128 / 255
      {blend_mode::overlay, 192, 64, 100, 160},      // light: screen(64/255, 2 * 192/255 - 1) = 0.6265
      {blend_mode::soft_light, 64, 255, 100, 128},   // sqrt(64 / 255) = 0.501
      {blend_mode::soft_light, 64, 0, 100, 16},      // (64 / 255)^2
      {blend_mode::soft_light, 32, 255, 100, 88},    // D = ((16 c - 12) c + 4) c, c = 32/255: 0.3446
      {blend_mode::hard_light, 64, 128, 100, 65},    // screen(64/255, 1/255) = 0.2539
      {blend_mode::hard_light, 192, 64, 100, 96},    // 192 * 2 * 64 / 255 = 96.4
      {blend_mode::color_dodge, 64, 128, 100, 129},  // 64 / 127 = 0.50394
      {blend_mode::color_dodge, 0, 255, 100, 0},
      {blend_mode::color_dodge, 10, 255, 100, 255},
      {blend_mode::linear_dodge, 64, 128, 100, 192},
      {blend_mode::linear_dodge, 200, 128, 100, 255},
      {blend_mode::darken, 64, 128, 100, 64},
      {blend_mode::lighten, 64, 128, 100, 128},
      {blend_mode::difference, 64, 128, 100, 64},
      {blend_mode::difference, 200, 50, 100, 150},
  };
  for (const row& r : rows)
    EXPECT_NEAR(blend_byte(r.mode, r.backdrop, r.source, r.opacity), r.expected, 1)
        << int(r.mode) << " " << r.backdrop << " " << r.source;
}

// With an empty backdrop there is nothing to mix with, so multiply, for one, must not darken the
// colour. The result's channels come out multiplied by its alpha: 200 * 0.5 = 100 and 50 * 0.5 =
// 25.
TEST(StyleBlend, OverNothingEveryModeIsNormal) {
  const render::style::rgba c{200, 100, 50, 1}, none{};
  for (int m = 0; m < render::style::blend_mode_count; ++m) {
    const render::style::rgba v = render::style::blend_over(blend_mode(m), c, 0.5, none);
    EXPECT_DOUBLE_EQ(v.r, 100) << m;
    EXPECT_DOUBLE_EQ(v.b, 25) << m;
    EXPECT_DOUBLE_EQ(v.a, 0.5) << m;
  }
}

TEST(StyleContour, EachProfileMatchesItsFormulaAtHandPoints) {
  using render::style::contour_kind;
  struct row {
    contour_kind k;
    double x, expected;
  };
  // The gaussian subtracts e^-4.5 so that it starts at exactly 0. The sawtooth points fit the
  // fraction of 3x, 0.2 giving 0.6 and 1.5 giving 0.5, except that x = 1 must end at 1 and not
  // drop back to 0.
  const row rows[] = {
      {contour_kind::linear, 0.3, 0.3},
      {contour_kind::cone, 0.25, 0.5},
      {contour_kind::cone, 0.5, 1},
      {contour_kind::cone, 1, 0},
      {contour_kind::cone_inverted, 0.25, 0.5},
      {contour_kind::cone_inverted, 0.5, 0},
      {contour_kind::gaussian, 0, 0},
      {contour_kind::gaussian, 1, 1},
      {contour_kind::gaussian, 2.0 / 3, 0.6021105},  // (e^-0.5 - e^-4.5) / (1 - e^-4.5)
      {contour_kind::half_round, 0.5, 0.866025},    // sqrt(3) / 2
      {contour_kind::half_round, 1, 1},
      {contour_kind::ring, 0.5, 1},
      {contour_kind::ring, 0.25, 0.5},
      {contour_kind::ring, 1, 0},
      {contour_kind::ring_double, 0.25, 1},
      {contour_kind::ring_double, 0.125, 0.5},
      {contour_kind::ring_double, 0.5, 0},
      {contour_kind::ring_double, 0.75, 1},
      {contour_kind::rolling_slope, 0.125, 0.0454225},  // 1/8 - 1 / (4 pi)
      {contour_kind::rolling_slope, 0.5, 0.5},
      {contour_kind::rolling_slope, 0.625, 0.5454225},  // 5/8 - 1 / (4 pi)
      {contour_kind::sawtooth, 0.2, 0.6},
      {contour_kind::sawtooth, 0.5, 0.5},
      {contour_kind::sawtooth, 1, 1},
  };
  for (const row& r : rows) EXPECT_NEAR(render::style::contour(r.k, r.x), r.expected, 1e-6) << int(r.k) << " " << r.x;
}

TEST(StyleContour, EveryProfileStaysWithinZeroToOneAndClampsItsInput) {
  for (int k = 0; k < render::style::contour_count; ++k) {
    const auto kind = render::style::contour_kind(k);
    // Both ends are sampled, and the limits have no tolerance, so even a rounding error past 0 or
    // 1 fails, as does a NaN.
    for (int i = 0; i <= 1000; ++i) {
      const double v = render::style::contour(kind, i / 1000.0);
      EXPECT_TRUE(v >= 0 && v <= 1) << k << " " << i;
    }
    // Exact equality requires the input to be clamped before the formula: an unclamped cone would
    // give -2 at x = 2.
    EXPECT_EQ(render::style::contour(kind, -1), render::style::contour(kind, 0)) << k;
    EXPECT_EQ(render::style::contour(kind, 2), render::style::contour(kind, 1)) << k;
  }
  // A number past the nine profiles tabled above, counted from 0, falls back to linear.
  EXPECT_EQ(render::style::contour_of(9), render::style::contour_kind::linear);
}

}  // namespace
