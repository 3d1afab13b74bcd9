/*
 * Pins down the pixel rules of the canvas and the clamping of scroll_range, each on small objects
 * built inside the test. Coverage is checked pixel by pixel, so a shape that is one row or column
 * too large fails just as a missing one does. The scroll_range test instead carries one object
 * through a sequence, where each expectation depends on the calls before it.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include "platform/scroll_range.h"
#include "platform/error.h"

using namespace platform;

TEST(Canvas, ReadsOutsideGiveTheInvalidColour) {
  canvas c(3, 2, colors::silver);
  EXPECT_EQ(c.pixel(0, 0), colors::silver);
  EXPECT_EQ(c.pixel(2, 1), colors::silver);
  // On a 3 by 2 canvas, x = 3 and y = 2 are the first coordinates past the edge.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {100, 100}})
    EXPECT_EQ(c.pixel(x, y), colors::invalid) << x << "," << y;
}

TEST(Canvas, KeepsChannelsApart) {
  canvas c(2, 1, colors::black);
  c.set_pixel(1, 0, 0x123456);
  EXPECT_EQ(c.pixel(1, 0), 0x123456);
  // Red is the low byte here: 0x123456 has red 0x56, green 0x34 and blue 0x12. The mask removes
  // Qt's alpha byte.
  EXPECT_EQ(c.image().pixel(1, 0) & 0xFFFFFF, 0x563412u);  // Qt holds it as RRGGBB
}

TEST(Canvas, RectangleCoverage) {
  // Solid pen: border in the pen colour over x1..x2-1; clear pen: fill x1..x2-2.
  canvas c(6, 6, colors::white);
  c.pen.color = colors::black;
  c.brush.color = colors::red;
  c.rectangle(1, 1, 5, 4);
  const char* solid[] = {"......", ".####.", ".#rr#.", ".####.", "......", "......"};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bgr_color want = solid[y][x] == '#' ? colors::black : solid[y][x] == 'r' ? colors::red : colors::white;
      EXPECT_EQ(c.pixel(x, y), want) << x << "," << y;
    }
  canvas d(4, 4, colors::white);
  d.pen.style = pen_style::clear;
  d.brush.color = colors::yellow;
  // The clear pen stops one pixel earlier each way: x runs from 2 to 4-2 and y from 1 to 3-2.
  d.rectangle(2, 1, 4, 3);  // exactly the pixel (2, 1)
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.pixel(x, y), (x == 2 && y == 1) ? colors::yellow : colors::white);
}

TEST(Canvas, TextIsPureBlackOnSilverAt48px) {
  canvas c(300, 80, colors::silver);
  c.font = {"Arial", 36, 0, colors::black};
  c.brush.color = colors::silver;
  c.text_out(10, 5, "Titlora!");
  int black = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const bgr_color p = c.pixel(x, y);
      // Any blended edge pixel would be a third colour, so this also rules out antialiasing.
      ASSERT_TRUE(p == colors::silver || p == colors::black) << std::hex << p << " at " << x << "," << y;
      black += p == colors::black;
    }
  EXPECT_GT(black, 500);
  EXPECT_GT(c.text_width("Titlora!"), 100);
  EXPECT_GE(c.text_height("X"), 48);
}

TEST(ScrollRange, ClampsAndFiresOnlyOnRealChange) {
  scroll_range r(1, 20, 1);
  int changes = 0;
  r.on_change = [&] { ++changes; };
  r.set_position(50);
  EXPECT_EQ(r.position(), 20);
  r.set_position(20);
  r.set_position(99);
  // Only the move to 20 counts, since 99 clamps to the position already held.
  EXPECT_EQ(changes, 1);
  r.set_max(10);  // lowering the maximum moves the position: one change
  EXPECT_EQ(r.position(), 10);
  EXPECT_EQ(changes, 2);
  r.set_max(15);  // raising it moves nothing
  EXPECT_EQ(changes, 2);
  // The minimum is 1, so 0 is refused, and the throw must leave both maximum and position
  // untouched.
  EXPECT_THROW(r.set_max(0), error);
  EXPECT_EQ(r.max(), 15);
  EXPECT_EQ(r.position(), 10);
  try {
    r.set_max(-3);
    ADD_FAILURE() << "a maximum below the minimum was taken";
  } catch (const error& e) {
    EXPECT_STREQ(e.what(), "Scrollbar property out of range");
  }
  EXPECT_EQ(r.max(), 15);
}

TEST(Canvas, ACopyHasPixelsOfItsOwn) {
  canvas a(2, 2, colors::silver);
  canvas b = a;
  b.set_pixel(0, 0, colors::red);
  EXPECT_EQ(a.pixel(0, 0), colors::silver);
  EXPECT_EQ(b.pixel(0, 0), colors::red);
  canvas c = std::move(b);
  EXPECT_EQ(c.pixel(0, 0), colors::red);
  EXPECT_EQ(b.width(), 0);  // NOLINT: a moved-from canvas is empty
  // With no width left, every coordinate is outside.
  EXPECT_EQ(b.pixel(0, 0), colors::invalid);
}
