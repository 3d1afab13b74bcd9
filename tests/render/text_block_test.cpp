// The lines of a title as one block: where the style pass's coverage and
// the source raster put each line, checked on a monospaced "I" whose
// advance (24 pixels at 30 points) and line height (46) are known, so that
// every expected distance is a multiple of them.
#include <vector>

#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "render/source_raster.h"
#include "render/style/text_coverage.h"
#include "render/text_block.h"

namespace {

using render::text_layout;

constexpr int advance = 24, line_height = 46, k = 4;

platform::font_spec mono() {
  platform::font_spec f;
  f.name = QStringLiteral("DejaVu Sans Mono");
  f.size = 30;
  return f;
}

// The inked box of a run of rows that have ink, inclusive.
struct ink_box {
  int left, top, right, bottom;
  int width() const { return right - left + 1; }
};

// Every run of inked rows, top to bottom, with its columns' extent.
std::vector<ink_box> ink_runs(int width, int height, const std::function<bool(int, int)>& inked) {
  std::vector<ink_box> runs;
  bool in_run = false;
  for (int y = 0; y < height; ++y) {
    int left = width, right = -1;
    for (int x = 0; x < width; ++x)
      if (inked(x, y)) left = std::min(left, x), right = std::max(right, x);
    if (right < 0) {
      in_run = false;
      continue;
    }
    if (!in_run) runs.push_back({left, y, right, y});
    ink_box& r = runs.back();
    r.left = std::min(r.left, left), r.right = std::max(r.right, right), r.bottom = y;
    in_run = true;
  }
  return runs;
}

std::vector<ink_box> coverage_runs(const QString& text, const text_layout& layout, int w = 240, int h = 200) {
  bool fits = false;
  const render::style::coverage_raster c = render::style::draw_text_coverage(text, mono(), w, h, k, fits, 1, layout);
  EXPECT_TRUE(fits) << text.toStdString();
  return ink_runs(c.width, c.height, [&](int x, int y) { return c.at(x, y) > 127; });
}

// The font is the one the distances were worked out for.
TEST(TextBlock, TheMonospacedFontMeasuresAsAssumed) {
  platform::canvas probe(1, 1);
  probe.font = mono();
  ASSERT_EQ(probe.text_width(QStringLiteral("IIII")), 4 * advance);
  ASSERT_EQ(probe.text_height(QStringLiteral("X")), line_height);
  const render::text_block b = render::lay_out_text(QStringLiteral("IIII\nII"), mono(), {settings::text_align::right, 150, 5});
  EXPECT_EQ(b.size, QSize(4 * advance + 3 * 5, line_height + 69));
  // "II" is 2 advances and one spacing wide, at the block's right.
  EXPECT_EQ(b.lines[1].cell, QPoint((4 * advance + 3 * 5) - (2 * advance + 5), 69));
  // Spacing closer than the letters are wide leaves a line of no width.
  EXPECT_EQ(render::lay_out_text(QStringLiteral("IIII"), mono(), {settings::text_align::centre, 100, -20}).size.width(), 4 * advance - 3 * 20);
  platform::font_spec small = mono();
  small.size = 6;
  EXPECT_EQ(render::lay_out_text(QStringLiteral("IIII"), small, {settings::text_align::centre, 100, -20}).size.width(), 0);
}

// The shorter line stands at the left, centre or right of the longer one;
// the block is centred as one line is, so the first line moves up by half
// a line and the two stay a line apart.
TEST(TextBlock, AlignPutsTheShorterLineLeftCentreOrRight) {
  const std::vector<ink_box> one = coverage_runs(QStringLiteral("IIII"), {});
  ASSERT_EQ(one.size(), 1u);
  const struct {
    settings::text_align align;
    int shift;  // the second line's ink left of the first's, in pixels
  } cases[] = {{settings::text_align::left, 0}, {settings::text_align::centre, advance}, {settings::text_align::right, 2 * advance}};
  for (const auto& c : cases) {
    const std::vector<ink_box> two = coverage_runs(QStringLiteral("IIII\nII"), {c.align, 100, 0});
    ASSERT_EQ(two.size(), 2u) << int(c.align);
    EXPECT_EQ(two[0].left, one[0].left) << int(c.align);
    EXPECT_EQ(two[0].width(), one[0].width());
    EXPECT_EQ(two[1].left - two[0].left, k * c.shift) << int(c.align);
    EXPECT_EQ(two[0].top, one[0].top - k * line_height / 2);
    EXPECT_EQ(two[1].top - two[0].top, k * line_height);
  }
}

// Letter spacing widens a line of n characters by (n - 1) spacings, about
// its centre; line spacing sets the distance between the lines' tops.
TEST(TextBlock, LetterAndLineSpacing) {
  const ink_box plain = coverage_runs(QStringLiteral("IIII"), {}, 560).at(0);
  for (int spacing : {10, -5, 100}) {
    const ink_box spaced = coverage_runs(QStringLiteral("IIII"), {settings::text_align::centre, 100, spacing}, 560).at(0);
    EXPECT_EQ(spaced.width() - plain.width(), k * 3 * spacing) << spacing;
    // The block's halving truncates: 96 + 3 * spacing pixels, halved.
    EXPECT_EQ(spaced.left - plain.left, k * (48 - (96 + 3 * spacing) / 2)) << spacing;
  }
  for (const auto& [percent, pitch] : std::vector<std::pair<int, int>>{{50, 23}, {150, 69}, {300, 138}}) {
    const std::vector<ink_box> one = coverage_runs(QStringLiteral("I"), {settings::text_align::centre, percent, 0}, 240, 400);
    const std::vector<ink_box> three = coverage_runs(QStringLiteral("I\nI\nI"), {settings::text_align::centre, percent, 0}, 240, 400);
    ASSERT_EQ(one.size(), 1u);
    const int height = three.back().bottom - three.front().top + 1;
    EXPECT_EQ(height - (one[0].bottom - one[0].top + 1), k * 2 * pitch) << percent;
  }
}

// The source raster draws the same block, aliased: each line's ink where
// the coverage has it, to the pixel; a block taller than the strip is too
// big for both.
TEST(TextBlock, SourceRasterDrawsTheBlockAndRefusesOneTooTall) {
  const text_layout layout{settings::text_align::right, 150, 7};
  const QString title = QStringLiteral("IIII\n\nII");  // an empty line between
  platform::canvas source(240, 260, platform::colors::white);
  ASSERT_TRUE(render::paint_source_raster(source, title, mono(), layout));
  const std::vector<ink_box> raster = ink_runs(
      source.width(), source.height(), [&](int x, int y) { return source.pixel(x, y) == platform::colors::black; });
  const std::vector<ink_box> fine = coverage_runs(title, layout, 240, 260);
  ASSERT_EQ(raster.size(), 2u);
  ASSERT_EQ(fine.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(fine[i].left / double(k), raster[i].left, 1.0) << i;
    EXPECT_NEAR((fine[i].right + 1) / double(k), raster[i].right + 1, 1.0) << i;
    EXPECT_NEAR(fine[i].top / double(k), raster[i].top, 1.0) << i;
  }
  EXPECT_EQ(raster[1].right, raster[0].right);  // aligned right
  EXPECT_EQ(raster[1].top - raster[0].top, 2 * 69);

  // Three lines of 46 need 138 rows and 2 free above: 141 is too few.
  platform::canvas low(240, 141, platform::colors::white);
  EXPECT_FALSE(render::paint_source_raster(low, QStringLiteral("I\nI\nI"), mono()));
  EXPECT_EQ(low.pixel(120, 70), platform::colors::silver);
  bool fits = true;
  render::style::draw_text_coverage(QStringLiteral("I\nI\nI"), mono(), 240, 141, k, fits);
  EXPECT_FALSE(fits);
  platform::canvas enough(240, 142, platform::colors::white);
  EXPECT_TRUE(render::paint_source_raster(enough, QStringLiteral("I\nI\nI"), mono()));
}

// Lines closer than their cells' height are each drawn whole: at a line
// spacing of 50 % the second line's cell overlaps the first line's, and
// every "I" keeps its full height (the ink of one "I" alone).
TEST(TextBlock, SourceRasterKeepsEveryLineWholeAtCloseLineSpacing) {
  const auto black_runs = [](const platform::canvas& c) {
    return ink_runs(c.width(), c.height(), [&](int x, int y) { return c.pixel(x, y) == platform::colors::black; });
  };
  platform::canvas one(240, 200, platform::colors::white);
  ASSERT_TRUE(render::paint_source_raster(one, QStringLiteral("I"), mono()));
  const std::vector<ink_box> alone = black_runs(one);
  ASSERT_EQ(alone.size(), 1u);
  const int stroke = alone[0].bottom - alone[0].top + 1;
  // 23 rows apart, the second cell starts above where the first "I" ends,
  // and the two strokes meet: one run of ink, with no rows cut from it.
  platform::canvas two(240, 200, platform::colors::white);
  ASSERT_TRUE(render::paint_source_raster(two, QStringLiteral("I\nI"), mono(), {settings::text_align::centre, 50, 0}));
  const std::vector<ink_box> runs = black_runs(two);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].bottom - runs[0].top + 1, stroke + 23);
}

// Cut to the strip, a block too big is drawn all the same, centred, and
// still reported as not fitting.
TEST(TextBlock, ABlockCutToTheStripIsDrawnCentredAndStillDoesNotFit) {
  platform::canvas narrow(60, 100, platform::colors::white);
  text_layout cut;
  cut.cut = true;
  EXPECT_FALSE(render::paint_source_raster(narrow, QStringLiteral("IIIIII"), mono(), cut));
  // Six "I" of 24 pixels centred in 60: the middle two "I" fill the strip.
  int black = 0;
  for (int x = 0; x < narrow.width(); ++x) black += narrow.pixel(x, 50) == platform::colors::black;
  EXPECT_GT(black, 4);
  platform::canvas refused(60, 100, platform::colors::white);
  EXPECT_FALSE(render::paint_source_raster(refused, QStringLiteral("IIIIII"), mono()));
  for (int x = 0; x < refused.width(); ++x) ASSERT_EQ(refused.pixel(x, 50), platform::colors::silver);
}

}  // namespace
