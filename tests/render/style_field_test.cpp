// The signed distance field: sign, unit and accuracy against shapes whose
// distances are known exactly.
#include <cmath>

#include <gtest/gtest.h>

#include "render/style/signed_distance.h"
#include "style_fixture.h"

namespace {

using render::style::signed_distance;

struct field_case {
  const char* name;
  fixture::shape s;
  int scale;
  double tolerance;  // in output pixels
};

TEST(StyleField, MatchesExactDistanceOfDiscBarAndRing) {
  const field_case cases[] = {
      {"disc, scale 4", fixture::disc(60.3, 59.7, 50), 4, 0.02},
      {"disc, scale 1", fixture::disc(60.3, 59.7, 50), 1, 0.08},
      {"bar, scale 2", fixture::bar(40.25, 71.6), 2, 0.01},
      {"thin ring, scale 8", fixture::ring(30.4, 30.55, 12, 15), 8, 0.01},
  };
  for (const field_case& fc : cases) {
    SCOPED_TRACE(fc.name);
    const auto cov = fixture::coverage_of(fc.s, 120, 120, fc.scale);
    signed_distance field;
    render::no_progress p;
    ASSERT_TRUE(field.build(cov, 20, p));
    ASSERT_EQ(field.width(), 120);
    double worst = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) {
        const double exact = fc.s(x + 0.5, y + 0.5);
        // The bar ends at the raster's sides: look only where they are far.
        if (std::fabs(exact) > 18 || x < 25 || x >= 95) continue;
        const auto f = field.at(x, y);
        ASSERT_TRUE(f.near) << x << "," << y;
        worst = std::max(worst, std::fabs(f.delta - exact));
      }
    EXPECT_LT(worst, fc.tolerance);
  }
}

TEST(StyleField, PositiveInsideGradientPointsInwardFarIsCapped) {
  const auto cov = fixture::coverage_of(fixture::disc(40, 40, 20), 80, 80, 2);
  signed_distance field;
  render::no_progress p;
  ASSERT_TRUE(field.build(cov, 12, p));
  const auto inside = field.at(30, 39);  // (30.5, 39.5): 9.5 left of the centre, half a pixel up
  EXPECT_NEAR(inside.delta, 20 - std::hypot(9.5, 0.5), 0.02);
  EXPECT_NEAR(inside.nx, 9.5 / std::hypot(9.5, 0.5), 2e-3);  // towards the centre: rightwards
  EXPECT_NEAR(inside.ny, 0.5 / std::hypot(9.5, 0.5), 5e-3);
  const auto outside = field.at(39, 17);  // (39.5, 17.5): above the disc, 2.5 out
  EXPECT_NEAR(outside.delta, 20 - std::hypot(0.5, 22.5), 0.02);
  EXPECT_NEAR(outside.ny, 22.5 / std::hypot(0.5, 22.5), 2e-3);  // downwards, into the disc
  EXPECT_NEAR(outside.nx, 0.5 / std::hypot(0.5, 22.5), 5e-3);
  EXPECT_FALSE(field.at(2, 2).near);
  EXPECT_EQ(field.at(2, 2).delta, -13.0);   // reach + 1, outside
  EXPECT_EQ(field.at(40, 40).delta, 13.0);  // and inside
  EXPECT_NEAR(field.delta_at(40.0, 22.75), 2.75, 0.02);
}

TEST(StyleField, OutputIsRasterSizeDividedByScaleRoundedUp) {
  render::style::coverage_raster c;
  c.width = 10, c.height = 7, c.scale = 4;
  c.pixels.assign(70, 255);
  signed_distance field;
  render::no_progress p;
  ASSERT_TRUE(field.build(c, 3, p));
  EXPECT_EQ(field.width(), 3);
  EXPECT_EQ(field.height(), 2);
  // All inside: the outline runs round the raster's edge (the level halfway
  // between 255 and the padding's 0).
  EXPECT_NEAR(field.at(0, 0).delta, 0.5, 1e-6);
  EXPECT_NEAR(field.at(1, 1).delta, 0.25, 1e-6);  // centre (1.5, 1.5): the bottom edge at 7 / 4
  EXPECT_NEAR(field.at(2, 0).delta, 0.0, 1e-6);   // centre (2.5, 0.5): on the right edge, 10 / 4
}

}  // namespace
