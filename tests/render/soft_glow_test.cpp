// The softer glows against the Gaussian of the grown shape, worked out by
// hand on bars: a bar from y0 to y1 blurred by sigma has, at the pixel
// centre c, the opacity Phi((y1 - c) / sigma) - Phi((y0 - c) / sigma).
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "render/style/style_pass.h"
#include "style_fixture.h"

namespace {

using namespace render::style;
using fixture::run;

double phi(double t) { return 0.5 * std::erfc(-t / std::sqrt(2.0)); }
// The opacity at c of the band y0..y1 blurred by sigma.
double band(double y0, double y1, double c, double sigma) { return phi((y1 - c) / sigma) - phi((y0 - c) / sigma); }

// Two long bars, rows 20..30 and 36..46, black on black: only the glow
// shows, white, its opacity the red channel.
fixture::shape two_bars() {
  return [](double x, double y) { return std::max(fixture::bar(20, 30)(x, y), fixture::bar(36, 46)(x, y)); };
}

TEST(SoftGlow, OuterGlowIsTheGrownCoverageBlurred) {
  struct glow_case {
    const char* what;
    int size, spread;
    std::function<double(double c)> expected;  // the opacity outside the bars
    double tolerance;  // the blur's, each edge's error adding (blur.h)
  };
  const glow_case cases[] = {
      // No spread: sigma 24 / 3 = 8, each bar blurred, the two added.
      {"two close bars", 24, 0, [](double c) { return band(20, 30, c, 8) + band(36, 46, c, 8); }, 0.02},
      // Spread 50 % of 12: the bars grown by 6 meet across the gap, one band
      // 14..52 blurred by sigma 2.
      {"grown across the gap", 12, 50, [](double c) { return band(14, 52, c, 2); }, 0.006},
  };
  const auto cov = fixture::coverage_of(two_bars(), 100, 90, 2);
  for (const glow_case& g : cases) {
    SCOPED_TRACE(g.what);
    style_inputs in = fixture::plain_inputs(cov);
    in.inside.color = in.outside.color = 0;
    in.style.outer_glow_size = g.size, in.style.outer_glow_spread = g.spread, in.style.outer_glow_opacity = 100;
    const style_output out = run(in);
    for (int y : {2, 8, 14, 17, 19, 31, 32, 33, 34, 35, 47, 50, 56, 70}) {
      const double c = y + 0.5;
      if (g.spread == 0 || c < 14 || c > 52)
        EXPECT_NEAR(fixture::red(out.rgb[std::size_t(y) * 100 + 50]) / 255.0, g.expected(c), g.tolerance) << y;
    }
  }
}

TEST(SoftGlow, NoCreaseBetweenCloseLettersWhereThePreciseGlowHasOne) {
  // Between the bars (rows 30..36), the softer glow is highest in the middle
  // (row 33), the precise one, by distance, lowest.
  const auto cov = fixture::coverage_of(two_bars(), 100, 90, 2);
  style_inputs in = fixture::plain_inputs(cov);
  in.inside.color = in.outside.color = 0;
  in.style.outer_glow_size = 24, in.style.outer_glow_opacity = 100;
  const auto level = [](const style_output& o, int y) { return fixture::red(o.rgb[std::size_t(y) * 100 + 50]); };
  const style_output softer = run(in);
  EXPECT_GE(level(softer, 33), level(softer, 30));
  EXPECT_GE(level(softer, 33), level(softer, 35));
  in.style.outer_glow_technique = settings::glow_technique::precise;
  const style_output precise = run(in);
  EXPECT_LT(level(precise, 33), level(precise, 30) - 10);
}

TEST(SoftGlow, InnerGlowIsTheInverseCoverageGrownInwardAndBlurredInsideTheLetters) {
  // A bar, rows 20..44, white glow over a black fill, size 9 and spread 33 %:
  // what is not the bar, grown inward by 2.97, blurred by sigma 2.01.
  const auto cov = fixture::coverage_of(fixture::bar(20, 44), 100, 70, 2);
  style_inputs in = fixture::plain_inputs(cov);
  in.inside.color = in.outside.color = 0;
  in.style.inner_glow_size = 9, in.style.inner_glow_spread = 33, in.style.inner_glow_opacity = 100;
  const style_output out = run(in);
  const double g = 9 * 0.33, sigma = (9 - g) / 3;
  for (int y = 21; y < 44; ++y) {
    const double c = y + 0.5;
    const double expected = phi((20 + g - c) / sigma) + 1 - phi((44 - g - c) / sigma);
    EXPECT_NEAR(fixture::red(out.rgb[std::size_t(y) * 100 + 50]) / 255.0, expected, 0.006) << y;
  }
  // Outside the letters it shows nothing.
  EXPECT_EQ(out.rgb[std::size_t(10) * 100 + 50] & 0xFFFFFF, 0u);
  EXPECT_EQ(out.rgb[std::size_t(60) * 100 + 50] & 0xFFFFFF, 0u);
}

}  // namespace
