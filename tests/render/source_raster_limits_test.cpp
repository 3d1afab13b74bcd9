// The source strip with texts, sizes and faces far outside what the window
// offers: the text is drawn, or reported as too big, and nothing fails.
#include "render/source_raster.h"

#include <gtest/gtest.h>

using namespace platform;
using render::paint_source_raster;

namespace {

// The strip of a window of the designed size.
constexpr int strip_width = 595, strip_height = 85;

bool any_black(const t_canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixel(x, y) == clBlack) return true;
  return false;
}

bool all_silver(const t_canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixel(x, y) != clSilver) return false;
  return true;
}

}  // namespace

TEST(SourceRasterLimits, HugeTextsAndSizesAreTooBigAndLeaveTheStripSilver) {
  const struct {
    const char* what;
    QString text;
    t_font_spec font;
  } cases[] = {
      {"100000 characters", QString(100000, u'W'), {"Arial", 36, 0, clBlack}},
      {"5000 points", QStringLiteral("Titlora!"), {"Arial", 5000, 0, clBlack}},
      {"-5000 points", QStringLiteral("Titlora!"), {"Arial", -5000, 0, clBlack}},
      {"the largest size", QStringLiteral("T"), {"Arial", 2147483647, fsBold | fsItalic, clBlack}},
      {"the smallest size", QStringLiteral("T"), {"Arial", -2147483647 - 1, 0, clBlack}},
  };
  for (const auto& c : cases) {
    t_canvas strip(strip_width, strip_height, clWhite);
    EXPECT_FALSE(paint_source_raster(strip, c.text, c.font)) << c.what;
    EXPECT_TRUE(all_silver(strip)) << c.what;
  }
}

TEST(SourceRasterLimits, NegativeSizesAndUnknownFacesStillDrawTheText) {
  const struct {
    const char* what;
    t_font_spec font;
  } cases[] = {
      {"a negative size, taken as its magnitude", {"Arial", -36, 0, clBlack}},
      {"a face that does not exist", {"No Such Face Anywhere 12345", 36, 0, clBlack}},
      {"an empty face", {"", 36, fsUnderline, clBlack}},
      {"a face of 1023 characters", {QString(1023, u'q'), 20, 0, clBlack}},
      {"size 0", {"Arial", 0, 0, clBlack}},
  };
  for (const auto& c : cases) {
    t_canvas strip(strip_width, strip_height, clWhite);
    EXPECT_TRUE(paint_source_raster(strip, QStringLiteral("Titlora!"), c.font)) << c.what;
    EXPECT_TRUE(any_black(strip)) << c.what;
  }
}
