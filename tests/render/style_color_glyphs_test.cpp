// Colour glyphs in the style pass: an emoji's silhouette is the letters'
// (the strokes go round it), its colours stay its own unless Color Glyphs
// is 0, and the bytes do not depend on the threads.
//
// The emoji is U+1F7E5, LARGE RED SQUARE, of Noto Color Emoji (the package
// fonts-noto-color-emoji, which scripts/setup.sh installs): a red square
// about as wide as the font's size, whose edges the classic raster shows.
#include <QColor>
#include <QFontDatabase>
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "render/source_raster.h"
#include "render/style/signed_distance.h"
#include "render/style/style_math.h"
#include "render/style/style_pass.h"
#include "render/style/text_coverage.h"
#include "style_fixture.h"

namespace {

using render::style::letter_outline;

const QString red_square = QString::fromUtf8("\xF0\x9F\x9F\xA5");
constexpr int width = 130, height = 80;
constexpr render::style::bgr_color blue = 0xFF0000, white = 0xFFFFFF;

platform::font_spec title_font() {
  platform::font_spec f;
  f.name = QStringLiteral("DejaVu Sans");
  f.size = 30;  // 40 pixels
  return f;
}

bool has_emoji_font() { return QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")); }
#define REQUIRE_EMOJI_FONT()                                                                                \
  ASSERT_TRUE(has_emoji_font()) << "the colour emoji font Noto Color Emoji is missing: install the package " \
                                   "fonts-noto-color-emoji (scripts/setup.sh does)"

// The boxes of the classic raster's ink, one per run of columns with any:
// the letters and the emoji, left to right.
std::vector<QRect> classic_ink(const QString& text) {
  platform::canvas classic(width, height, platform::colors::silver);
  EXPECT_TRUE(render::paint_source_raster(classic, text, title_font()));
  std::vector<QRect> boxes;
  bool in_run = false;
  for (int x = 0; x < width; ++x) {
    QRect column;
    for (int y = 0; y < height; ++y)
      if (classic.pixel(x, y) != platform::colors::silver) column |= QRect(x, y, 1, 1);
    if (!column.isEmpty() && !in_run) boxes.emplace_back();
    if (!column.isEmpty()) boxes.back() |= column;
    in_run = !column.isEmpty();
  }
  return boxes;
}

// Blue letters with a black stroke of 3 on white, smooth edges.
render::style::style_inputs stroked(const letter_outline& o, int color_glyphs, int threads = 1) {
  render::style::style_inputs in;
  in.outline = &o;
  in.inside.color = in.outside.color = blue;
  in.background_color = white;
  in.style.smooth = 1;
  in.style.stroke_width[0] = 3;
  in.style.stroke_color[0] = 0;
  in.style.color_glyphs = color_glyphs;
  in.threads = threads;
  return in;
}

render::style::style_pixels pass(const render::style::style_inputs& in) {
  render::style::style_output out;
  render::no_progress go_on;
  render::style::style_pass(in, go_on, out);
  EXPECT_EQ(out.width, width);
  return out.rgb;
}

QColor at(const render::style::style_pixels& rgb, int x, int y) { return QColor::fromRgb(rgb[std::size_t(y) * width + x]); }
bool is_red(QColor c) { return c.red() > 180 && c.green() < 120 && c.blue() < 120; }
bool is_black(QColor c) { return c.red() < 24 && c.green() < 24 && c.blue() < 24; }

TEST(StyleColorGlyphs, AnEmojiKeepsItsColoursAndTheStrokeGoesRoundIt) {
  REQUIRE_EMOJI_FONT();
  const QString text = QStringLiteral("I") + red_square;
  bool fits = false;
  const letter_outline o = render::style::text_outline(text, title_font(), width, height, fits);
  ASSERT_TRUE(fits);
  ASSERT_FALSE(o.colors.empty()) << "the emoji was not found to be a colour glyph";
  // The classic raster shows the I's stem, then the square.
  const std::vector<QRect> ink = classic_ink(text);
  ASSERT_EQ(ink.size(), 2u);
  const QRect i_stem = ink[0], square = ink[1];
  ASSERT_GT(square.width(), 30);
  const int cx = square.center().x(), cy = square.center().y();

  const render::style::style_pixels own = pass(stroked(o, 1)), filled = pass(stroked(o, 0));
  // Inside: its own red, or the letters' blue with Color Glyphs 0; the I is
  // blue either way.
  EXPECT_TRUE(is_red(at(own, cx, cy))) << at(own, cx, cy).name().toStdString();
  EXPECT_EQ(at(filled, cx, cy), QColor(Qt::blue));
  EXPECT_EQ(at(own, i_stem.center().x(), i_stem.center().y()), QColor(Qt::blue));
  // The stroke of 3 round its edges: a pixel 1 to 2 pixels beyond the
  // classic ink's edge (within a pixel of the silhouette's) is all stroke,
  // one 4 to 5 beyond is background; so below it.
  for (const auto* rgb : {&own, &filled}) {
    const int right = square.right() + 1, bottom = square.bottom() + 1;
    EXPECT_TRUE(is_black(at(*rgb, right + 1, cy))) << at(*rgb, right + 1, cy).name().toStdString();
    EXPECT_EQ(at(*rgb, right + 4, cy), QColor(Qt::white));
    EXPECT_TRUE(is_black(at(*rgb, cx, bottom + 1))) << at(*rgb, cx, bottom + 1).name().toStdString();
    EXPECT_EQ(at(*rgb, cx, bottom + 4), QColor(Qt::white));
  }
  // The same bytes on any number of threads, and from the text taken again.
  EXPECT_EQ(pass(stroked(o, 1, 3)), own);
  EXPECT_EQ(pass(stroked(o, 1, 8)), own);
  const letter_outline again = render::style::text_outline(text, title_font(), width, height, fits);
  EXPECT_EQ(pass(stroked(again, 1)), own);
}

// Qt draws a colour glyph only up to a size near 256 pixels: a larger
// emoji (here 200 pixels, drawn 4 x 4 finer) is still drawn, red inside.
TEST(StyleColorGlyphs, AnEmojiOfAnySizeIsDrawn) {
  REQUIRE_EMOJI_FONT();
  for (const int points : {6, 30, 150}) {
    platform::font_spec f = title_font();
    f.size = points;
    bool fits = false;
    const letter_outline o = render::style::text_outline(red_square, f, 3 * points, 2 * points, fits);
    ASSERT_TRUE(fits);
    ASSERT_FALSE(o.colors.empty()) << points;
    EXPECT_FALSE(o.contours.empty()) << points;
    const QColor centre = QColor::fromRgb(o.colors.at(o.colors.x + o.colors.width / 2, o.colors.y + o.colors.height / 2));
    EXPECT_EQ(centre.alpha(), 255) << points;
    EXPECT_TRUE(centre.blue() > 180 && centre.green() < 120 && centre.red() < 120) << points;  // 0x00BBGGRR
  }
}

// A joiner after an emoji is drawn by the colour font, and two are its same
// glyph at one place: the repeat belongs to the colour glyphs and is never
// counted against a letter's piece (the letter before it here, or past the
// end of the pieces). The letters' outline is the one with one joiner.
TEST(StyleColorGlyphs, AColourGlyphDrawnTwiceAtOnePlaceCountsNoLetter) {
  REQUIRE_EMOJI_FONT();
  const QString joiner = QString::fromUtf8("\xE2\x80\x8D");
  bool fits = false;
  const letter_outline once = render::style::text_outline("a" + red_square + joiner, title_font(), width, height, fits);
  ASSERT_TRUE(fits);
  const letter_outline twice =
      render::style::text_outline("a" + red_square + joiner + joiner, title_font(), width, height, fits);
  ASSERT_TRUE(fits);
  EXPECT_EQ(twice.contours, once.contours);
  EXPECT_EQ(twice.counts, once.counts);
  EXPECT_EQ(twice.colors.pixels, once.colors.pixels);
}

// With smooth edges a pixel at an emoji's edge (a disc's, a square's) is
// covered as much as the emoji's own drawing covers it, within 2 levels, as
// a fine mask's pixel is: the drawing's mean opacity, which its colours
// keep. The traced level 127.5 alone missed it by up to 21.
TEST(StyleColorGlyphs, TheSilhouettesEdgeCoversAsTheDrawingDoes) {
  REQUIRE_EMOJI_FONT();
  bool fits = false;
  const QString red_disc = QString::fromUtf8("\xF0\x9F\x94\xB4");
  const letter_outline o = render::style::text_outline(red_disc + red_square, title_font(), width, height, fits);
  ASSERT_TRUE(fits);
  render::style::style_inputs in;
  in.outline = &o;
  in.style.smooth = 1;
  render::style::style_output out;
  render::no_progress go_on;
  render::style::style_pass(in, go_on, out);
  int edge = 0, worst = 0;
  double total = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int drawn = int(o.colors.at(x, y) >> 24), covered = int(out.argb[std::size_t(y) * width + x] >> 24);
      if (drawn == 0 || drawn == 255) continue;
      ++edge, total += std::abs(covered - drawn), worst = std::max(worst, std::abs(covered - drawn));
    }
  ASSERT_GT(edge, 100);
  EXPECT_LE(worst, 2) << "mean " << total / edge << " over " << edge << " pixels";
}

double signed_area(const std::vector<render::style::outline_point>& c) {
  double a = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const auto& p = c[i];
    const auto& q = c[(i + 1) % c.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

// A silhouette's contours are a traced mask's, in output pixels: a disc of
// radius 10 at scale 4 encloses pi 10^2 within a few hundredths, a ring
// adds its hole turning the other way, and the outer edges turn as the
// letters' do, so that a letter over an emoji adds to it (the nonzero rule)
// instead of cutting a hole.
TEST(StyleColorGlyphs, TracedSilhouettesTurnAsTheLettersDo) {
  const auto disc = render::style::signed_distance::traced_contours(fixture::coverage_of(fixture::disc(20, 15, 10), 40, 30, 4));
  ASSERT_EQ(disc.size(), 1u);
  const auto ring = render::style::signed_distance::traced_contours(fixture::coverage_of(fixture::ring(20, 15, 5, 10), 40, 30, 4));
  ASSERT_EQ(ring.size(), 2u);
  bool fits = false;
  const letter_outline i = render::style::text_outline(QStringLiteral("I"), title_font(), 60, 60, fits);
  ASSERT_TRUE(fits);
  ASSERT_EQ(i.contours.size(), 1u);
  using render::style::pi;
  const double letter = signed_area(i.contours[0]), outer = signed_area(disc[0]);
  EXPECT_NEAR(std::fabs(outer), pi * 100, 0.03 * pi * 100);
  EXPECT_GT(letter * outer, 0);
  EXPECT_NEAR(signed_area(ring[0]) + signed_area(ring[1]), outer > 0 ? pi * 75 : -pi * 75, 0.03 * pi * 75);
}

}  // namespace
