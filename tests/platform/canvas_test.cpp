#include "platform/canvas.h"

#include <gtest/gtest.h>

#include "platform/scroll_range.h"
#include "platform/error.h"

using namespace platform;

TEST(Canvas, ReadsOutsideGiveTheInvalidColour) {
  t_canvas c(3, 2, clSilver);
  EXPECT_EQ(c.pixel(0, 0), clSilver);
  EXPECT_EQ(c.pixel(2, 1), clSilver);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {100, 100}})
    EXPECT_EQ(c.pixel(x, y), clInvalid) << x << "," << y;
}

TEST(Canvas, KeepsChannelsApart) {
  t_canvas c(2, 1, clBlack);
  c.set_pixel(1, 0, 0x123456);
  EXPECT_EQ(c.pixel(1, 0), 0x123456);
  EXPECT_EQ(c.image().pixel(1, 0) & 0xFFFFFF, 0x563412u);  // Qt holds it as RRGGBB
}

TEST(Canvas, RectangleCoverage) {
  // Solid pen: border in the pen colour over x1..x2-1; clear pen: fill x1..x2-2.
  t_canvas c(6, 6, clWhite);
  c.pen.color = clBlack;
  c.brush.color = clRed;
  c.rectangle(1, 1, 5, 4);
  const char* solid[] = {"......", ".####.", ".#rr#.", ".####.", "......", "......"};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const TColor want = solid[y][x] == '#' ? clBlack : solid[y][x] == 'r' ? clRed : clWhite;
      EXPECT_EQ(c.pixel(x, y), want) << x << "," << y;
    }
  t_canvas d(4, 4, clWhite);
  d.pen.style = psClear;
  d.brush.color = clYellow;
  d.rectangle(2, 1, 4, 3);  // exactly the pixel (2, 1)
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.pixel(x, y), (x == 2 && y == 1) ? clYellow : clWhite);
}

TEST(Canvas, TextIsPureBlackOnSilverAt48px) {
  t_canvas c(300, 80, clSilver);
  c.font = {"Arial", 36, 0, clBlack};
  c.brush.color = clSilver;
  c.text_out(10, 5, "Titlora!");
  int black = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const TColor p = c.pixel(x, y);
      ASSERT_TRUE(p == clSilver || p == clBlack) << std::hex << p << " at " << x << "," << y;
      black += p == clBlack;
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
  EXPECT_EQ(changes, 1);
  r.set_max(10);  // lowering the maximum moves the position: one change
  EXPECT_EQ(r.position(), 10);
  EXPECT_EQ(changes, 2);
  r.set_max(15);  // raising it moves nothing
  EXPECT_EQ(changes, 2);
  EXPECT_THROW(r.set_max(0), error);
  EXPECT_EQ(r.max(), 15);
  EXPECT_EQ(r.position(), 10);
  try {
    r.set_max(-3);
  } catch (const error& e) {
    EXPECT_STREQ(e.what(), "Scrollbar property out of range");
  }
}

TEST(Canvas, ACopyHasPixelsOfItsOwn) {
  t_canvas a(2, 2, clSilver);
  t_canvas b = a;
  b.set_pixel(0, 0, clRed);
  EXPECT_EQ(a.pixel(0, 0), clSilver);
  EXPECT_EQ(b.pixel(0, 0), clRed);
  t_canvas c = std::move(b);
  EXPECT_EQ(c.pixel(0, 0), clRed);
  EXPECT_EQ(b.width(), 0);  // NOLINT: a moved-from canvas is empty
  EXPECT_EQ(b.pixel(0, 0), clInvalid);
}
