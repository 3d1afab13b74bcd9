#include "render/source_raster.h"

#include <gtest/gtest.h>

using namespace platform;
using render::paint_source_raster;

namespace {

const font_spec font{"Arial", 36, font_style::bold, colors::red};
const QString text = QStringLiteral("Ti!");

struct counts {
  int silver = 0, black = 0, other = 0;
};

counts count(const canvas& c) {
  counts n;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const bgr_color p = c.pixel(x, y);
      (p == colors::silver ? n.silver : p == colors::black ? n.black : n.other)++;
    }
  return n;
}

}  // namespace

// The text cell starts at x = W div 2 - TextWidth div 2 and y = H div 2 -
// TextHeight("X") div 2; 2 is the least accepted for each.
TEST(SourceRaster, TextTooBigBoundary) {
  canvas probe(10, 10);
  probe.font = font;
  const int tw = probe.text_width(text), th = probe.text_height(QStringLiteral("X"));
  const int w2 = 2 * (2 + tw / 2), h2 = 2 * (2 + th / 2);  // x = 2, y = 2 exactly
  struct {
    int w, h;
    bool fits;
  } cases[] = {
      {w2, h2 + 40, true},       {w2 + 1, h2 + 40, true},  // the odd half is dropped
      {w2 - 1, h2 + 40, false},  {w2 + 40, h2, true},
      {w2 + 40, h2 + 1, true},   {w2 + 40, h2 - 1, false},
  };
  for (const auto& c : cases) {
    canvas canvas(c.w, c.h, colors::red);
    EXPECT_EQ(paint_source_raster(canvas, text, font), c.fits) << c.w << " x " << c.h;
    const counts n = count(canvas);
    EXPECT_EQ(n.other, 0) << "the fill or its outline left a pixel unsilvered";
    EXPECT_EQ(n.black > 100, c.fits) << c.w << " x " << c.h;
  }
}

TEST(SourceRaster, EmptyTextIsAllSilver) {
  canvas canvas(200, 80, colors::red);
  EXPECT_TRUE(paint_source_raster(canvas, QString(), font));
  const counts n = count(canvas);
  EXPECT_EQ(n.silver, 200 * 80);
  EXPECT_EQ(canvas.font.color, colors::black);  // the font's own colour is not drawn
}
