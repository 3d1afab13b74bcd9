// Coverage rasters: the text where the classic raster has its ink, and
// masks by alpha or by the silver rule.
#include <QImage>
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "render/source_raster.h"
#include "render/progress.h"
#include "render/style/text_coverage.h"

namespace {

using render::style::coverage_raster;

TEST(StyleCoverage, TextLandsWhereTheClassicRasterHasItsInk) {
  platform::font_spec font;
  font.name = QStringLiteral("DejaVu Sans");
  font.size = 28;
  const QString text = QStringLiteral("Fjord");
  const int w = 220, h = 70, k = 4;
  platform::canvas classic(w, h, platform::colors::silver);
  ASSERT_TRUE(render::paint_source_raster(classic, text, font));
  int cx0 = w, cy0 = h, cx1 = -1, cy1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (classic.pixel(x, y) != platform::colors::silver)
        cx0 = std::min(cx0, x), cx1 = std::max(cx1, x), cy0 = std::min(cy0, y), cy1 = std::max(cy1, y);
  bool fits = false;
  const coverage_raster c = render::style::draw_text_coverage(text, font, w, h, k, fits);
  ASSERT_TRUE(fits);
  ASSERT_EQ(c.output_width(), w);
  ASSERT_EQ(c.output_height(), h);
  int fx0 = c.width, fy0 = c.height, fx1 = -1, fy1 = -1;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.at(x, y) > 127) fx0 = std::min(fx0, x), fx1 = std::max(fx1, x), fy0 = std::min(fy0, y), fy1 = std::max(fy1, y);
  // The ink's box, in output pixels, within a pixel of the classic's (whose
  // glyphs are hinted and unsmoothed).
  EXPECT_NEAR(fx0 / double(k), cx0, 1.0);
  EXPECT_NEAR((fx1 + 1) / double(k), cx1 + 1, 1.0);
  EXPECT_NEAR(fy0 / double(k), cy0, 1.0);
  EXPECT_NEAR((fy1 + 1) / double(k), cy1 + 1, 1.0);
}

// The text's polygons and the text drawn finely agree: where the drawing
// is full the field is inside, and a pixel of full ones all round is more
// than a pixel deep; where it is empty the field is outside. Underline and
// strike-out cross the letters, so the sides inside another letter must
// not count as outline.
TEST(StyleCoverage, TextOutlineFollowsTheDrawnLettersWhereTheyOverlap) {
  platform::font_spec font;
  font.name = QStringLiteral("DejaVu Serif");
  font.size = 30;
  font.style = platform::font_style::underline | platform::font_style::strike_out;
  const QString text = QStringLiteral("gjpqy Kf");
  const int w = 260, h = 70, k = 4;
  bool fits = false;
  const render::style::letter_outline o = render::style::text_outline(text, font, w, h, fits);
  ASSERT_TRUE(fits);
  ASSERT_EQ(o.width, w);
  ASSERT_EQ(o.height, h);
  const coverage_raster c = render::style::draw_text_coverage(text, font, w, h, k, fits);
  render::style::signed_distance field;
  render::no_progress p;
  ASSERT_TRUE(field.build(o, 8, p));
  // Each output pixel's share of the drawing, 0..255 times 16.
  const auto share = [&](int x, int y) {
    int sum = 0;
    for (int j = 0; j < k; ++j)
      for (int i = 0; i < k; ++i) sum += c.at(x * k + i, y * k + j);
    return sum;
  };
  int full = 0, deep = 0;
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      const int a = share(x, y);
      const double d = field.delta(x, y);
      if (a == 0) EXPECT_LT(d, 0) << x << "," << y;
      if (a < 255 * 16) continue;
      ++full;
      EXPECT_GT(d, 0) << x << "," << y;
      bool all_round = true;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) all_round = all_round && share(x + i, y + j) == 255 * 16;
      if (!all_round) continue;
      ++deep;
      EXPECT_GT(d, 1.0) << x << "," << y;
    }
  EXPECT_GT(full, 500);
  EXPECT_GT(deep, 100);
}

// A letter with marks stacked at one place (a face without the mark
// draws it from a fallback face, every copy at the letter's place): each
// glyph's place outlined once and counted, the field the same as with every
// copy given, and the fine drawing's edges as dark as every copy drawn
// makes them.
TEST(StyleCoverage, StackedMarksAreOutlinedOnceAndCounted) {
  platform::font_spec font;
  font.name = QStringLiteral("Liberation Sans");
  font.size = 30;
  const QString one = QStringLiteral("a\u0489"), many = QStringLiteral("a") + QString(40, QChar(0x0489));
  const int w = 90, h = 80;
  bool fits = false;
  const render::style::letter_outline a = render::style::text_outline(one, font, w, h, fits);
  ASSERT_TRUE(fits);
  const render::style::letter_outline b = render::style::text_outline(many, font, w, h, fits);
  ASSERT_TRUE(fits);
  ASSERT_EQ(a.contours, b.contours);
  ASSERT_EQ(b.counts.size(), b.contours.size());
  int marks = 0;
  for (std::size_t c = 0; c < b.contours.size(); ++c) marks += b.count(c) == 40 ? 1 : 0;
  EXPECT_GT(marks, 0);
  render::style::letter_outline every = b;
  every.contours.clear(), every.counts.clear();
  for (std::size_t c = 0; c < b.contours.size(); ++c)
    for (int k = 0; k < b.count(c); ++k) every.contours.push_back(b.contours[c]);
  render::style::signed_distance counted, given;
  render::no_progress p;
  ASSERT_TRUE(counted.build(b, 6, p));
  ASSERT_TRUE(given.build(every, 6, p));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(counted.delta(x, y), given.delta(x, y)) << x << "," << y;
  // Forty antialiased copies of an edge cover more than one does.
  const coverage_raster ca = render::style::draw_text_coverage(one, font, w, h, 2, fits);
  const coverage_raster cb = render::style::draw_text_coverage(many, font, w, h, 2, fits);
  long sa = 0, sb = 0;
  for (std::size_t i = 0; i < ca.pixels.size(); ++i) sa += ca.pixels[i], sb += cb.pixels[i];
  EXPECT_GT(sb, sa);
}

TEST(StyleCoverage, TextTooBigDrawsNothing) {
  platform::font_spec font;
  font.size = 72;
  bool fits = true;
  const coverage_raster c = render::style::draw_text_coverage(QStringLiteral("far too long"), font, 40, 20, 2, fits);
  EXPECT_FALSE(fits);
  EXPECT_EQ(c.width, 80);
  for (std::uint8_t v : c.pixels) ASSERT_EQ(v, 0);
}

TEST(StyleCoverage, MaskByAlphaOrBySilver) {
  QImage rgb(3, 1, QImage::Format_RGB32);
  rgb.setPixel(0, 0, 0xFFC0C0C0);  // silver: background
  rgb.setPixel(1, 0, 0xFF000000);
  rgb.setPixel(2, 0, 0xFFC0C0C1);  // anything else: text
  const coverage_raster a = render::style::coverage_from_image(rgb, 1);
  EXPECT_EQ(a.pixels, (std::vector<std::uint8_t>{0, 255, 255}));
  QImage argb(3, 1, QImage::Format_ARGB32);
  argb.setPixel(0, 0, 0x00C0C0C0);
  argb.setPixel(1, 0, 0x80123456);
  argb.setPixel(2, 0, 0xFFC0C0C0);  // with alpha, silver is no background
  const coverage_raster b = render::style::coverage_from_image(argb, 3);
  EXPECT_EQ(b.pixels, (std::vector<std::uint8_t>{0, 0x80, 255}));
  EXPECT_EQ(b.scale, 3);
  EXPECT_EQ(b.output_width(), 1);
}

}  // namespace
