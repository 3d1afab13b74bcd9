#include "render/render_pass.h"

#include <vector>

#include <gtest/gtest.h>

#include "raster_fixture.h"
#include "render/color_ramp.h"

using namespace platform;
using fixture::pass_rig;
using render::blend_colors;

namespace {

// A 9 x 7 block at (6, 5) of a 20 x 16 raster, with the depth of every
// pixel.
const fixture::art block = {
    "111111111",
    "122222221",
    "123333321",
    "123444321",
    "123333321",
    "122222221",
    "111111111",
};
constexpr int block_left = 6, block_top = 5;

canvas block_raster() { return fixture::raster(20, 16, block_left, block_top, block); }

int text_pixels(const canvas& c) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) n += c.pixel(x, y) != colors::silver;
  return n;
}

// The depths the reference search gives a full pass, in scan order, with
// the found flag carried from text pixel to text pixel as the pass does.
struct recorded_search {
  struct hit {
    int x, y, depth;
    bool found;
  };
  std::vector<hit> hits;
  recorded_search(const canvas& source, int max_edge_width) {
    render::search_flags flags;
    for (int y = 4; y < source.height(); ++y)
      for (int x = 4; x < source.width(); ++x) {
        if (source.pixel(x, y) == colors::silver) continue;
        flags.prev_found = flags.found;
        flags.found = false;
        const int d = render::edge_depth(x, y, source, max_edge_width, flags);
        hits.push_back({x, y, d, flags.found});
      }
  }
};

}  // namespace

TEST(RenderPass, FullPassPaintsEachDepthAndCompletes) {
  pass_rig rig(block_raster());
  rig.colour_by_depth();
  rig.run(true);
  EXPECT_TRUE(rig.source.image() == block_raster().image()) << "the depth cache keeps its codes to itself";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      const int want = fixture::depth_at(block, block_left, block_top, x, y);
      if (want)
        EXPECT_EQ(rig.painted_depth(x, y), want) << x << "," << y;
      else
        EXPECT_EQ(rig.target.pixel(x, y), pass_rig::background) << x << "," << y;
    }
  EXPECT_EQ(rig.clicks, 1);
  EXPECT_EQ(rig.stops, 0);
  EXPECT_FALSE(rig.needs_full());
  const render::text_bounds& b = rig.bounds();
  EXPECT_EQ(b.left, 6);
  EXPECT_EQ(b.top, 5);
  EXPECT_EQ(b.right, 14);
  EXPECT_EQ(b.bottom, 11);
  EXPECT_EQ(rig.messages, (16 - 4) + 63);  // every row, every text pixel
  EXPECT_EQ(rig.cache.first_depth(), 1);
}

// The frame a replay adds around the text bounds reaches column 3, row 3 and
// beyond the last column and row, none of which a full pass codes.
TEST(RenderPass, ReplayRepeatsTheFullPass) {
  pass_rig rig(fixture::raster(16, 12, 0, 0,
                                 {
                                     "................",
                                     "................",
                                     "................",
                                     "...####.........",
                                     "...####.........",
                                     "...####.........",
                                     "................",
                                     "................",
                                     "................",
                                     ".............###",
                                     ".............###",
                                     ".............###",
                                 }));
  rig.colour_by_depth();
  rig.params.shadowing = true;
  rig.params.x.set_position(2);
  rig.params.y.set_position(1);
  rig.params.diffusion.set_position(6);
  rig.run(true);
  ASSERT_EQ(rig.clicks, 1);
  EXPECT_EQ(rig.bounds().left, 4);
  EXPECT_EQ(rig.bounds().top, 4);
  EXPECT_EQ(rig.bounds().right, 15);
  EXPECT_EQ(rig.bounds().bottom, 11);
  const QImage full = rig.target.image().copy();
  rig.run(false);
  EXPECT_EQ(rig.clicks, 2);
  EXPECT_EQ(rig.stops, 0);
  EXPECT_FALSE(rig.needs_full());
  EXPECT_TRUE(rig.target.image() == full);
}

TEST(RenderPass, BitmapFillsFollowTheScanOrigin) {
  pass_rig rig(block_raster());
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 59; ++x) {
      rig.inside.set_pixel(x, y, rgb(x, y, 0x55));
      rig.outside.set_pixel(x, y, rgb(x, y, 0xAA));
    }
  rig.params.inside_tile_width = 5;
  rig.params.inside_tile_height = 3;
  rig.params.outside_tile_width = 4;
  rig.params.outside_tile_height = 7;
  const auto check = [&](const char* what, int ax, int ay, bool inside) {
    for (int y = block_top; y < block_top + 7; ++y)
      for (int x = block_left; x < block_left + 9; ++x) {
        const bgr_color want = inside ? rgb((x - ax) % 5, (y - ay) % 3, 0x55) : rgb((x - ax) % 4, (y - ay) % 7, 0xAA);
        ASSERT_EQ(rig.target.pixel(x, y), want) << what << " " << x << "," << y;
      }
  };
  rig.params.outside.set_position(0);  // u = 0: the inside sample as read
  rig.run(true);
  check("full, inside", 4, 4, true);
  rig.run(false);
  check("replay, inside", block_left - 1, block_top - 1, true);
  rig.params.outside.set_position(5);  // every depth of the block within the rim
  rig.run(true);
  check("full, outside", 4, 4, false);
}

TEST(RenderPass, TextBoundsOfOnePixelAndOfNone) {
  canvas one(30, 30, colors::silver);
  one.set_pixel(10, 20, colors::black);
  pass_rig rig(std::move(one));
  rig.run(true);
  EXPECT_EQ(rig.bounds().left, 10);
  EXPECT_EQ(rig.bounds().top, 20);
  EXPECT_EQ(rig.bounds().right, 10);
  EXPECT_EQ(rig.bounds().bottom, 20);
  rig.run(false);
  EXPECT_EQ(rig.messages, 3 + 1);  // rows 19 to 21, one text pixel
  EXPECT_EQ(rig.target.pixel(10, 20), colors::red);  // outside width 1, depth 1
  EXPECT_EQ(rig.clicks, 2);

  pass_rig empty(canvas(30, 25, colors::silver));
  empty.cache.begin_recording(1, 1);
  empty.cache.finish_recording(empty.cache.empty_bounds(), 42, false);
  empty.run(true);
  EXPECT_EQ(empty.messages, 25 - 4);
  EXPECT_EQ(empty.bounds().left, 29);
  EXPECT_EQ(empty.bounds().top, 24);
  EXPECT_EQ(empty.bounds().right, 1);
  EXPECT_EQ(empty.bounds().bottom, 1);
  EXPECT_FALSE(empty.needs_full());
  empty.run(false);
  EXPECT_EQ(empty.messages, 0);  // no rows
  EXPECT_EQ(empty.clicks, 2);
  EXPECT_EQ(empty.cache.first_depth(), 42);  // no text pixel: the first depth stays
}

TEST(RenderPass, StopFromTheEventLoopEndsThePass) {
  for (const bool full : {true, false}) {
    pass_rig rig(block_raster());
    rig.params.shadowing = true;
    rig.params.x.set_position(1);
    rig.params.y.set_position(7);  // every shadow below the block
    if (!full) rig.run(true);
    const int clicks = rig.clicks;
    // Messages: row 4; row 5 and its nine text pixels; row 6; then (6, 6).
    rig.on_message = [&] {
      if (rig.messages == 13) rig.rendering = false;
    };
    rig.run(full);
    EXPECT_EQ(rig.messages, 13);
    EXPECT_EQ(rig.clicks, clicks) << full;
    EXPECT_EQ(rig.needs_full(), full);
    int painted = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) painted += rig.target.pixel(x, y) != pass_rig::background;
    EXPECT_EQ(painted, 2 * 10) << full;  // ten text pixels, each with its shadow
    EXPECT_NE(rig.target.pixel(6 + 1, 6 + 7), pass_rig::background) << "the pixel at hand is finished";
  }
}

TEST(RenderPass, StopAtTheLastPixelDoesNotCompleteThePass) {
  canvas src(12, 10, colors::silver);
  src.set_pixel(6, 6, colors::black);
  src.set_pixel(11, 9, colors::black);  // the last pixel of the scan
  pass_rig rig(std::move(src));
  const int last_message = (10 - 4) + 2;
  rig.on_message = [&] {
    if (rig.messages == last_message) rig.rendering = false;
  };
  rig.run(true);
  EXPECT_EQ(rig.messages, last_message);
  EXPECT_EQ(rig.target.pixel(11, 9), colors::red);
  EXPECT_EQ(rig.clicks, 0);
  EXPECT_EQ(rig.stops, 0);
  EXPECT_TRUE(rig.needs_full());
}

// A block against the last column: the ring search of (19, 10) meets
// nothing, so the first text pixel of row 11 searches only its column and
// gets max_edge_width although background is next to it; the run of column
// searches ends in row 16, where the depth falls from 5 to 2, which the
// depth cache cannot code.
TEST(RenderPass, LastColumnQuirkAndAnUncodableDepth) {
  canvas src(20, 26, colors::silver);
  for (int y = 5; y <= 20; ++y)
    for (int x = 12; x <= 19; ++x) src.set_pixel(x, y, colors::black);
  const int text = text_pixels(src);
  pass_rig rig(std::move(src));
  rig.params.max_edge_width = 5;
  rig.colour_by_depth();
  const recorded_search rec(rig.source, 5);
  rig.by_search = true;
  rig.run(true);

  ASSERT_EQ(int(rec.hits.size()), text);
  const auto hit_at = [&](int x, int y) {
    for (const auto& h : rec.hits)
      if (h.x == x && h.y == y) return h;
    return recorded_search::hit{};
  };
  EXPECT_FALSE(hit_at(19, 10).found);
  EXPECT_EQ(hit_at(12, 11).depth, 5);
  EXPECT_FALSE(hit_at(12, 11).found);
  EXPECT_EQ(hit_at(12, 16).depth, 5);
  EXPECT_TRUE(hit_at(12, 16).found);
  EXPECT_EQ(hit_at(13, 16).depth, 2);
  EXPECT_EQ(hit_at(12, 17).depth, 1);

  // The pass paints to the end, then asks for a full pass next time.
  EXPECT_EQ(rig.painted_depth(19, 20), 1);
  EXPECT_EQ(rig.painted_depth(13, 16), 2);
  EXPECT_EQ(rig.stops, 1);
  EXPECT_EQ(rig.clicks, 0);
  EXPECT_TRUE(rig.needs_full());
  EXPECT_EQ(rig.bounds().bottom, 20);
}

TEST(RenderPass, ShadowsFallOnBackgroundOnly) {
  struct {
    int diffusion;
    bgr_color by_depth[3];  // shadow of depth 1, 2, 3 or more
  } cases[] = {
      // max_edge_width 6: B = 6 / 12 * 5 = 2.5, which goes to 2.
      {6, {pass_rig::background, blend_colors(pass_rig::background, 0x808080, 2, 2), 0x808080}},
      {0, {0x808080, 0x808080, 0x808080}},
  };
  for (const auto& c : cases) {
    pass_rig rig(block_raster());
    rig.colour_by_depth();
    rig.params.shadowing = true;
    rig.params.x.set_position(5);
    rig.params.y.set_position(4);
    rig.params.diffusion.set_position(c.diffusion);
    rig.run(true);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        const int depth = fixture::depth_at(block, block_left, block_top, x, y);
        const int caster = fixture::depth_at(block, block_left, block_top, x - 5, y - 4);
        bgr_color want = pass_rig::background;
        if (depth) want = blend_colors(colors::black, 0x0000FF, depth, 5);
        else if (caster) want = c.by_depth[std::min(caster, 3) - 1];
        ASSERT_EQ(rig.target.pixel(x, y), want) << c.diffusion << ": " << x << "," << y;
      }
  }
}

TEST(RenderPass, OutputBackgroundCoversTheStrip) {
  canvas target(7, 5, colors::white);
  render::paint_output_background(target, 0x00AB12);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(target.pixel(x, y), 0x00AB12) << x << "," << y;
}
