// titlora-render --scale n: every key of the style table in pixels is n
// times larger, by the style's own scaling or with the text's outline, and
// no other key changes.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "render/scaled_inputs.h"
#include "render/style/text_coverage.h"
#include "render/text_block.h"
#include "settings/style_params.h"

namespace {

using settings::style_row;

// The outline's extent across, in output pixels.
double outline_width(const render::style::letter_outline& o) {
  double lo = 1e300, hi = -1e300;
  for (const auto& contour : o.contours)
    for (const auto& q : contour) lo = std::min(lo, q.x), hi = std::max(hi, q.x);
  return hi - lo;
}

TEST(ScaledStyle, EveryPixelKeyIsScaledAndNoOtherKey) {
  for (const style_row& row : settings::style_rows()) {
    SCOPED_TRACE(row.key);
    settings::style_params p;
    // A value off 0 and its default, within the range.
    const int v = std::clamp(row.fallback == 7 ? 6 : 7, row.min, row.max);
    row.set(p, v);
    const settings::style_params s = render::scaled_style(p, 3);
    for (const style_row& other : settings::style_rows()) {
      const bool by_style = other.unit == settings::style_unit::px && other.scaling == settings::style_scaling::style;
      EXPECT_EQ(other.value(s), other.value(p) * (by_style ? 3 : 1)) << other.key;
    }
  }
}

// The keys the text's outline scales: the outline drawn n times larger,
// its layout included.
TEST(ScaledStyle, LayoutPixelKeysScaleWithTheTextsOutline) {
  platform::font_spec font;
  font.name = QStringLiteral("DejaVu Sans Mono");
  font.size = 30;
  for (const style_row& row : settings::style_rows()) {
    if (row.unit != settings::style_unit::px || row.scaling != settings::style_scaling::layout) continue;
    SCOPED_TRACE(row.key);
    settings::style_params p;
    const auto widening = [&](int value, int n) {
      bool fits = false;
      row.set(p, value);
      const double spaced = outline_width(
          render::style::text_outline(QStringLiteral("IIII"), font, 400, 100, fits, n, render::layout_of(p)));
      EXPECT_TRUE(fits);
      row.set(p, row.fallback);
      return spaced - outline_width(
                          render::style::text_outline(QStringLiteral("IIII"), font, 400, 100, fits, n, render::layout_of(p)));
    };
    const double one = widening(12, 1), three = widening(12, 3);
    EXPECT_GT(one, 1);
    EXPECT_NEAR(three, 3 * one, 0.05);
  }
}

}  // namespace
