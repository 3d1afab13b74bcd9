// The gradient's styles, stops, scale and reverse, against values worked
// out by hand on a box.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/style/gradient.h"

namespace {

using render::style::gradient;
using render::style::gradient_stop;
using settings::style_params;

int red(const render::style::rgba& c) { return int(std::lround(c.r)); }

// Black to white in red, on the box 0..100 x 0..100.
style_params ramp(int style) {
  style_params p;
  p.gradient_style = style;
  p.gradient_stops = QStringLiteral("0:0,100:0xFF");
  return p;
}

TEST(StyleGradient, TodaysLinearGradientIsTheMixOfItsTwoColours) {
  style_params p;
  p.inside_gradient_color_1 = 0x0000FF, p.inside_gradient_color_2 = 0xFF0000;
  const gradient g(p, 0, 0, 100, 50);
  // Angle 90: Colr 1 at the top, Colr 2 at the bottom.
  EXPECT_EQ(red(g.at(10, 0)), 255);
  EXPECT_EQ(red(g.at(10, 50)), 0);
  const render::style::rgba mid = g.at(70, 12.5);
  EXPECT_DOUBLE_EQ(mid.r, 255 * 0.75);
  EXPECT_DOUBLE_EQ(mid.b, 255 * 0.25);
}

TEST(StyleGradient, RadialRunsFromTheCentreToTheCornerWithTheMeanAtHalfTheRadius) {
  const gradient g(ramp(1), 0, 0, 100, 100);
  EXPECT_EQ(red(g.at(50, 50)), 0);
  EXPECT_EQ(red(g.at(0, 0)), 255);
  EXPECT_EQ(red(g.at(100, 100)), 255);
  const double r = std::sqrt(2.0) * 50;  // half the diagonal
  EXPECT_NEAR(g.at(50 + r / 2, 50).r, 127.5, 1);
  EXPECT_NEAR(g.at(50, 50 - r / 2).r, 127.5, 1);
  // Scale 50: the last stop at half the distance.
  style_params p = ramp(1);
  p.gradient_scale = 50;
  EXPECT_EQ(red(gradient(p, 0, 0, 100, 100).at(50 + r / 2, 50)), 255);
  EXPECT_NEAR(gradient(p, 0, 0, 100, 100).at(50 + r / 4, 50).r, 127.5, 1);
}

TEST(StyleGradient, AngleReflectedAndDiamondFollowTheirGeometry) {
  style_params p = ramp(2);
  p.inside_gradient_angle = 0;  // from the right, counter-clockwise
  const gradient angle(p, 0, 0, 100, 100);
  EXPECT_NEAR(angle.at(90, 49.9999).r, 0, 1);  // just above the start
  EXPECT_NEAR(angle.at(50, 10).r, 255 * 0.25, 1);   // above: a quarter turn
  EXPECT_NEAR(angle.at(10, 50).r, 255 * 0.5, 1);    // left
  EXPECT_NEAR(angle.at(50, 90).r, 255 * 0.75, 1);   // below
  // Reflected along 90: the first stop on the middle row, the last at the
  // top and bottom.
  const gradient reflected(ramp(3), 0, 0, 100, 100);
  EXPECT_EQ(red(reflected.at(20, 50)), 0);
  EXPECT_EQ(red(reflected.at(20, 0)), 255);
  EXPECT_EQ(red(reflected.at(80, 100)), 255);
  EXPECT_NEAR(reflected.at(20, 25).r, 127.5, 1);
  // Diamond: |u| + |v| over half the diagonal.
  const gradient diamond(ramp(4), 0, 0, 100, 100);
  const double r = std::sqrt(2.0) * 50;
  EXPECT_NEAR(diamond.at(50 + r / 4, 50 + r / 4).r, 127.5, 1);
  EXPECT_NEAR(diamond.at(50 + r / 2, 50).r, 127.5, 1);
  EXPECT_EQ(red(diamond.at(50, 50)), 0);
}

TEST(StyleGradient, StopsAreLinearInEachChannelBetweenThemAndReverseTurnsThemRound) {
  style_params p;
  p.gradient_style = 1;
  p.gradient_stops = QStringLiteral("100:0xFFFFFF, 0:0x000000, 50:0x0000FF");  // any order
  const gradient g(p, 0, 0, 100, 100);
  EXPECT_NEAR(g.color_at(0.25).r, 127.5, 1e-9);
  EXPECT_NEAR(g.color_at(0.25).g, 0, 1e-9);
  EXPECT_NEAR(g.color_at(0.75).r, 255, 1e-9);
  EXPECT_NEAR(g.color_at(0.75).g, 127.5, 1e-9);
  p.gradient_reverse = 1;
  const gradient back(p, 0, 0, 100, 100);
  EXPECT_EQ(red(back.at(50, 50)), 255);
  EXPECT_EQ(back.at(0, 0).g, 0);
}

TEST(StyleGradient, ScaleNarrowsLinearAndReflectedAboutTheBoxsCentre) {
  // Linear along 90 over rows 0..100, Scale 50: t' = 1/2 + (t - 1/2) / 0.5,
  // so the ramp runs from row 25 to row 75.
  style_params p = ramp(0);
  p.gradient_scale = 50;
  const gradient linear(p, 0, 0, 100, 100);
  EXPECT_EQ(red(linear.at(10, 20)), 0);
  EXPECT_NEAR(linear.at(10, 37.5).r, 255 * 0.25, 1e-9);
  EXPECT_NEAR(linear.at(10, 50).r, 127.5, 1e-9);
  EXPECT_EQ(red(linear.at(10, 80)), 255);
  p.gradient_reverse = 1;
  EXPECT_NEAR(gradient(p, 0, 0, 100, 100).at(10, 37.5).r, 255 * 0.75, 1e-9);
  // Reflected at Scale 50: the last stop a quarter of the box from the
  // middle row.
  p = ramp(3);
  p.gradient_scale = 50;
  const gradient reflected(p, 0, 0, 100, 100);
  EXPECT_NEAR(reflected.at(10, 62.5).r, 127.5, 1e-9);
  EXPECT_EQ(red(reflected.at(10, 80)), 255);
  EXPECT_EQ(red(reflected.at(10, 20)), 255);
}

TEST(StyleGradient, StopsParseOrSayWhichStopIsWrong) {
  std::vector<gradient_stop> s;
  EXPECT_TRUE(render::style::parse_gradient_stops(QStringLiteral(""), s).isEmpty());
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(render::style::parse_gradient_stops(QStringLiteral("0:0x00D7FF, 100:255"), s).isEmpty());
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].color, 0x00D7FFu);
  EXPECT_EQ(s[1].pos, 1.0);
  struct bad {
    const char* text;
    const char* says;
  };
  const bad cases[] = {
      {"0:0,50", "stop 2 ('50'): write it as POSITION:COLOUR"},
      {"0:0,101:0", "stop 2 ('101:0'): the position must be a whole number from 0 to 100"},
      {"x:0", "stop 1 ('x:0'): the position"},
      {"0:red", "stop 1 ('0:red'): the colour must be a number"},
      {"0:0,,100:0", "stop 2 (''): write it"},
      {"0:0,1:0,2:0,3:0,4:0,5:0,6:0,7:0,8:0", "9 stops; a gradient takes at most 8"},
  };
  for (const bad& c : cases) {
    const QString problem = render::style::parse_gradient_stops(QString::fromLatin1(c.text), s);
    EXPECT_TRUE(problem.startsWith(QString::fromLatin1(c.says))) << c.text << ": " << problem.toStdString();
    EXPECT_TRUE(s.empty()) << c.text;
  }
}

TEST(StyleGradient, DeterministicArcTangentMatchesTheLibrary) {
  for (int i = -20; i <= 20; ++i)
    for (int j = -20; j <= 20; ++j)
      if (i != 0 || j != 0)
        EXPECT_NEAR(render::style::det_atan2_deg(i * 0.37, j * 1.3), std::atan2(i * 0.37, j * 1.3) * 180 / M_PI, 1e-9);
}

}  // namespace
