// The source strip with texts, sizes and faces far outside what the window
// offers: the text is drawn, or reported as too big, and nothing fails.
#include "render/source_raster.h"

#include <gtest/gtest.h>

using namespace platform;
using render::paint_source_raster;

namespace {

// The strip of a window of the designed size.
constexpr int strip_width = 595, strip_height = 85;

// Only pure black counts, so blended pixels at the edges of letters are not enough.
bool any_black(const canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixel(x, y) == colors::black) return true;
  return false;
}

// The comparison is exact: a single pixel of text or of the old contents makes it false.
bool all_silver(const canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixel(x, y) != colors::silver) return false;
  return true;
}

}  // namespace

TEST(SourceRasterLimits, HugeTextsAndSizesAreTooBigAndLeaveTheStripSilver) {
  // The smallest int is written as a subtraction because 2147483648 does not fit in an int. Its
  // magnitude does not fit either, so simply negating that size would overflow. The size -5000 is
  // refused for its magnitude, not for its sign.
  const struct {
    const char* what;
    QString text;
    font_spec font;
  } cases[] = {
      {"100000 characters", QString(100000, u'W'), {"Arial", 36, 0, colors::black}},
      {"5000 points", QStringLiteral("Titlora!"), {"Arial", 5000, 0, colors::black}},
      {"-5000 points", QStringLiteral("Titlora!"), {"Arial", -5000, 0, colors::black}},
      {"the largest size", QStringLiteral("T"), {"Arial", 2147483647, font_style::bold | font_style::italic, colors::black}},
      {"the smallest size", QStringLiteral("T"), {"Arial", -2147483647 - 1, 0, colors::black}},
  };
  for (const auto& c : cases) {
    // The strip starts white, so the silver found afterwards must have been painted by the call,
    // even though it returned false.
    canvas strip(strip_width, strip_height, colors::white);
    EXPECT_FALSE(paint_source_raster(strip, c.text, c.font)) << c.what;
    EXPECT_TRUE(all_silver(strip)) << c.what;
  }
}

TEST(SourceRasterLimits, NegativeSizesAndUnknownFacesStillDrawTheText) {
  // A size of 0 and a face that cannot be matched must still give visible text.
  const struct {
    const char* what;
    font_spec font;
  } cases[] = {
      {"a negative size, taken as its magnitude", {"Arial", -36, 0, colors::black}},
      {"a face that does not exist", {"No Such Face Anywhere 12345", 36, 0, colors::black}},
      {"an empty face", {"", 36, font_style::underline, colors::black}},
      {"a face of 1023 characters", {QString(1023, u'q'), 20, 0, colors::black}},
      {"size 0", {"Arial", 0, 0, colors::black}},
  };
  for (const auto& c : cases) {
    canvas strip(strip_width, strip_height, colors::white);
    EXPECT_TRUE(paint_source_raster(strip, QStringLiteral("Titlora!"), c.font)) << c.what;
    // The result alone would not show that anything was drawn. The strip starts without black, so
    // any black comes from the call.
    EXPECT_TRUE(any_black(strip)) << c.what;
  }
}
