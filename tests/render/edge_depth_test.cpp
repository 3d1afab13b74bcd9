#include "render/edge_depth.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace colors = platform::colors;
using platform::canvas;
using render::edge_depth;
using render::search_flags;

namespace {

struct depth_case {
  const char* name;
  std::vector<std::pair<int, int>> background;  // offsets from the text pixel
  int max_edge_width;
  bool prev_found;  // true: ring search, false: column search
  int depth;
  bool found;
};

// All text, with background pixels at the given offsets from (20, 20).
canvas text_with_holes(const std::vector<std::pair<int, int>>& holes) {
  canvas c(41, 41, colors::black);
  for (auto [dx, dy] : holes) c.set_pixel(20 + dx, 20 + dy, colors::silver);
  return c;
}

}  // namespace

TEST(EdgeDepth, RingAndColumnSearches) {
  const depth_case cases[] = {
      {"straight neighbour", {{1, 0}}, 6, true, 1, true},
      {"diagonal neighbour", {{-1, -1}}, 6, true, 1, true},
      {"offset (2, 1): ring 3 walked too", {{2, 1}}, 6, true, 2, true},
      // First hit (4, -4) in ring 4 (d2 32); rings 5 and 6 are walked and
      // (5, 0) with d2 25 wins.
      {"closer hit in a later ring", {{4, -4}, {5, 0}}, 6, true, 5, true},
      {"later, nearer hit in the same ring", {{3, -3}, {0, 3}}, 6, true, 3, true},
      {"nothing within reach", {}, 6, true, 6, false},
      {"beyond the last ring", {{6, 0}}, 5, true, 5, false},
      // Within ring 5 but sqrt(50) away: capped.
      {"corner of the last ring", {{5, 5}}, 5, true, 5, true},
      {"column: near pixels are not looked at", {{1, 0}, {-6, 0}}, 6, false, 6, false},
      {"column: top end", {{6, -6}}, 6, false, 6, true},
      {"column: bottom end", {{6, 6}}, 6, false, 6, true},
      {"column: just past the end", {{6, 7}, {6, -7}, {5, 0}}, 6, false, 6, false},
  };
  for (const auto& c : cases) {
    const canvas raster = text_with_holes(c.background);
    search_flags flags{false, c.prev_found};
    EXPECT_EQ(edge_depth(20, 20, raster, c.max_edge_width, flags), c.depth) << c.name;
    EXPECT_EQ(flags.found, c.found) << c.name;
    EXPECT_EQ(flags.prev_found, c.prev_found) << c.name;
  }
}

TEST(EdgeDepth, OutsideTheRasterIsNeverBackground) {
  // A 6 x 3 text block in a corner, one silver pixel at (5, 2): from (0, 0)
  // the nearest background lies at (5, 2), not beyond the edges.
  canvas c(6, 3, colors::black);
  c.set_pixel(5, 2, colors::silver);
  search_flags flags{false, true};
  EXPECT_EQ(edge_depth(0, 0, c, 8, flags), 5);  // sqrt(29) = 5.39
  EXPECT_TRUE(flags.found);

  canvas all_text(4, 4, colors::black);
  flags = {false, true};
  EXPECT_EQ(edge_depth(0, 0, all_text, 6, flags), 6);
  EXPECT_FALSE(flags.found);
}

TEST(EdgeDepth, CodesOfTheDepthCacheAreText) {
  canvas c = text_with_holes({{3, 0}});
  c.set_pixel(21, 20, platform::colors::white);
  c.set_pixel(19, 20, platform::colors::gray);
  c.set_pixel(20, 19, platform::colors::invalid);
  search_flags flags{false, true};
  EXPECT_EQ(edge_depth(20, 20, c, 6, flags), 3);
}
