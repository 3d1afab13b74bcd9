/*
 * Checks how a run of depths is stored as differences, one colour code per pixel, and rebuilt from
 * them. add_num writes the codes, reset goes back to the start, and get_num adds each code to
 * last_num, so a replay must visit the same pixels in the recorded order.
 */
#include "render/dist_data.h"

#include <gtest/gtest.h>

using namespace platform;
using render::t_dist_data;

namespace {

constexpr TColor unvisited = 0x123456;

}  // namespace

TEST(DistData, CodesDifferencesAndReplaysThem) {
  t_canvas c(5, 1, unvisited);
  t_dist_data d;
  int stops = 0;
  const auto stop = [&] { ++stops; };
  d.reset();
  const std::int8_t depths[] = {3, 3, 4, 3, 2};
  for (int x = 0; x < 5; ++x) EXPECT_TRUE(d.add_num(depths[x], x, 0, c, stop));
  EXPECT_EQ(stops, 0);
  // The first depth goes to first_num and leaves its pixel alone. After it, 3 to 3 is white, 3 to
  // 4 gray, and both 4 to 3 and 3 to 2 black.
  const TColor codes[] = {unvisited, clWhite, clGray, clBlack, clBlack};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(c.pixel(x, 0), codes[x]) << x;
  EXPECT_EQ(d.first_num, 3);

  d.reset();
  for (int x = 0; x < 5; ++x) EXPECT_EQ(d.get_num(x, 0, c), depths[x]) << x;
}

TEST(DistData, UncodableDifferenceStopsAndKeepsThePixel) {
  t_canvas c(2, 1, unvisited);
  t_dist_data d;
  int stops = 0;
  d.reset();
  EXPECT_TRUE(d.add_num(1, 0, 0, c, [&] { ++stops; }));
  // From 1 to 3 is a step of 2, which has no code. last_num still moves on to 3.
  EXPECT_FALSE(d.add_num(3, 1, 0, c, [&] { ++stops; }));
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(c.pixel(1, 0), unvisited);
  EXPECT_EQ(d.last_num, 3);
}

TEST(DistData, FirstReadAfterResetTakesFirstNumWithoutReading) {
  t_canvas c(1, 1, clGray);
  t_dist_data d;
  d.first_num = 7;
  d.last_num = 20;
  d.reset();
  EXPECT_EQ(d.first_num, 7);
  EXPECT_EQ(d.get_num(0, 0, c), 7);  // the grey is not read
  EXPECT_EQ(d.get_num(0, 0, c), 8);  // now it is
}

TEST(DistData, ReadsWrapInEightBitsAndIgnoreOtherColours) {
  t_canvas c(4, 1, clBlack);
  c.set_pixel(0, 0, clGray);
  c.set_pixel(2, 0, clSilver);
  t_dist_data d;
  // Without a reset the first read already applies a code: 127 plus 1 wraps to -128.
  d.last_num = 127;
  EXPECT_EQ(d.get_num(0, 0, c), -128);
  EXPECT_EQ(d.get_num(1, 0, c), 127);
  EXPECT_EQ(d.get_num(2, 0, c), 127);   // not a code
  EXPECT_EQ(d.get_num(9, 0, c), 127);   // outside: the invalid colour
  d.last_num = -128;
  EXPECT_EQ(d.get_num(3, 0, c), 127);
}
