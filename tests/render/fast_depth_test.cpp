// The fast depth provider against the reference search: the same depth and
// the same found flag at every text pixel, and the same whole passes.
#include "platform/bands.h"
#include "render/fast_depth.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/raster_fixture.h"

namespace colors = platform::colors;
using platform::canvas;

namespace {

// The name is what identifies a raster in a failure message, since the tests loop over many of
// them.
struct named_raster {
  std::string name;
  canvas raster;
};

// Text where a random draw falls below text_share.
canvas noise(int w, int h, double text_share, std::mt19937& rng) {
  canvas c(w, h, colors::silver);
  std::uniform_real_distribution<double> u(0, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (u(rng) < text_share) c.set_pixel(x, y, colors::black);
  return c;
}

// Filled discs and bars of text, some reaching past the raster's edges, with
// a few background holes punched into them.
canvas blobs(int w, int h, int count, int max_size, std::mt19937& rng) {
  canvas c(w, h, colors::silver);
  // Centres may lie up to half of max_size outside the raster, which is what cuts shapes off at
  // its edges.
  std::uniform_int_distribution<int> px(-max_size / 2, w + max_size / 2), py(-max_size / 2, h + max_size / 2);
  std::uniform_int_distribution<int> size(1, max_size), kind(0, 2);
  for (int i = 0; i < count; ++i) {
    // The four draws are separate declarators, so they happen in this order and each shape takes
    // its values from fixed places in the random sequence.
    const int cx = px(rng), cy = py(rng), r = size(rng), k = kind(rng);
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        const int dx = x - cx, dy = y - cy;
        // Kind 0 is a disc, 1 a horizontal bar and 2 a vertical one. The divisions round down: r =
        // 10 gives a horizontal bar of 5 rows by 21 columns, and r = 3 a bar just one row thick.
        const bool in = k == 0 ? dx * dx + dy * dy <= r * r : k == 1 ? std::abs(dy) <= r / 4 : std::abs(dx) <= r / 3;
        if (in) c.set_pixel(x, y, colors::black);
      }
  }
  // Holes come after the shapes, or a later shape could fill them again. A hole that lands on
  // background changes nothing, so count is an upper limit.
  std::uniform_int_distribution<int> hx(0, w - 1), hy(0, h - 1);
  for (int i = 0; i < count; ++i) c.set_pixel(hx(rng), hy(rng), colors::silver);
  return c;
}

// Rasters built to sit where the two searches are easiest to get wrong.
std::vector<named_raster> adversarial() {
  std::vector<named_raster> v;
  // The predicate answers true for text; the rest of the canvas stays silver.
  const auto add = [&](std::string name, int w, int h, const std::function<bool(int, int)>& text) {
    canvas c(w, h, colors::silver);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (text(x, y)) c.set_pixel(x, y, colors::black);
    v.push_back({std::move(name), std::move(c)});
  };
  add("all text", 90, 70, [](int, int) { return true; });
  add("all background", 30, 20, [](int, int) { return false; });
  // Pixels near (37, 51) all depend on this one hit, while those out of its reach must report
  // max_edge_width with found false.
  add("one background pixel", 90, 70, [](int x, int y) { return !(x == 37 && y == 51); });
  add("single text pixels", 60, 50, [](int x, int y) { return x % 13 == 5 && y % 11 == 7; });
  // The column search looks max_edge_width to the right, which is outside the raster from the last
  // column. It can find nothing there, although background lies directly to the left.
  add("last column only", 40, 60, [](int x, int) { return x == 39; });
  add("last two columns", 40, 60, [](int x, int) { return x >= 38; });
  add("frame at the edges", 80, 60, [](int x, int y) { return x < 9 || y < 9 || x > 70 || y > 50; });
  add("text reaching the right edge", 100, 40, [](int x, int y) { return x > 20 && y > 8 && y < 35; });
  add("diagonal gaps", 90, 90, [](int x, int y) { return (x + y) % 29 != 0 && (x - y + 90) % 37 != 0; });
  add("one diagonal gap", 90, 90, [](int x, int y) { return x != y; });
  add("checkerboard", 50, 40, [](int x, int y) { return (x + y) % 2 == 0; });
  // With max_edge_width 5, the pixel (15, 15) has its background at offset (-5, -5), about 7.07
  // away. That is still within the square of reach, so it counts as found and the depth is capped
  // at 5.
  add("ring corners", 120, 120, [](int x, int y) {
    // Background only at far diagonal corners of the square of reach.
    return !((x == 10 && y == 10) || (x == 110 && y == 110) || (x == 10 && y == 110));
  });
  // In a raster one pixel high or wide most of each ring lies outside, where nothing counts as
  // background.
  add("one row", 200, 1, [](int x, int) { return x % 50 != 0; });
  add("one column", 1, 200, [](int, int y) { return y % 50 != 0; });
  add("one text pixel raster", 1, 1, [](int, int) { return true; });
  add("narrow strip", 3, 120, [](int x, int y) { return !(x == 1 && y % 40 == 0); });
  return v;
}

std::vector<named_raster> random_rasters() {
  // The fixed seed repeats the rasters from run to run, so a reported mismatch can be looked at
  // again. One generator feeds them all: an added draw changes every raster after it.
  std::mt19937 rng(20240501);
  std::vector<named_raster> v;
  for (double share : {0.05, 0.5, 0.9, 0.99})
    v.push_back({"noise " + std::to_string(share), noise(70, 55, share, rng)});
  for (int i = 0; i < 6; ++i) {
    std::uniform_int_distribution<int> side(20, 110);
    const int w = side(rng), h = side(rng);
    // Number and size grow together, from 4 blobs of size up to 8 to 19 blobs of size up to 68,
    // which can cover a small raster almost completely.
    v.push_back({"blobs " + std::to_string(i), blobs(w, h, 4 + i * 3, 8 + i * 12, rng)});
  }
  return v;
}

std::vector<named_raster> all_rasters() {
  std::vector<named_raster> v = adversarial();
  for (named_raster& r : random_rasters()) v.push_back(std::move(r));
  return v;
}

// Every text pixel, both searches: the depth and the flag of the reference.
void expect_same_depths(const named_raster& r, int m) {
  render::fast_depth fast;
  // The raster and m must be the ones passed to depth() below. Otherwise the calls would fall back
  // to the search, and the test would compare the search with itself.
  fast.begin_pass(r.raster, m);
  int mismatches = 0;
  for (int y = 0; y < r.raster.height(); ++y)
    for (int x = 0; x < r.raster.width(); ++x) {
      if (r.raster.pixel(x, y) == colors::silver) continue;
      // Both modes are tried at each pixel, whatever the found flag of the pixel before it would
      // have selected in a real pass.
      for (bool prev : {true, false}) {
        render::search_flags ref{false, prev}, got{false, prev};
        const int want = render::edge_depth(x, y, r.raster, m, ref);
        const int have = fast.depth(x, y, r.raster, m, got);
        // The counter goes up only on a mismatch, because && skips it otherwise. Three failures
        // are reported for each raster and width, so one broken case does not flood the log.
        if ((want != have || ref.found != got.found) && ++mismatches <= 3)
          ADD_FAILURE() << r.name << ", max_edge_width " << m << ", (" << x << ", " << y << ") "
                        << (prev ? "rings" : "column") << ": depth " << have << " found " << got.found
                        << ", reference " << want << " found " << ref.found;
      }
    }
}

// One full pass with the given provider, then a replay.
struct pass_outcome {
  // The counters, the bounds and the flag describe the first pass alone; of the second, only its
  // image is kept.
  QImage full, replay;
  render::text_bounds bounds;
  int first_num, stops, clicks;
  bool first;
};

// A canvas's copy would share its pixels with the original.
canvas copy_of(const canvas& c) {
  canvas copy(c.width(), c.height(), colors::silver);
  copy.draw(0, 0, c.image());
  return copy;
}

// Runs two passes on a private copy of the raster, so that the outcomes of different providers and
// thread counts can be compared field by field.
pass_outcome run_passes(const canvas& raster, int m, bool by_search, int threads = 1) {
  fixture::pass_rig rig{copy_of(raster)};
  rig.by_search = by_search;
  rig.threads = threads;
  rig.params.max_edge_width = m;
  // This reads max_edge_width, so the width has to be set first. Each depth gets its own red
  // level, which makes a wrong depth visible as a different image.
  rig.colour_by_depth();
  // Shadows fall 3 columns right and 2 rows down, so text in the last rows of one band paints into
  // the rows of the next.
  rig.params.shadowing = true;
  rig.params.x.set_position(3);
  rig.params.y.set_position(2);
  rig.params.diffusion.set_position(7);
  rig.run(true);
  pass_outcome o;
  // A deep copy is needed because the second run repaints the same target.
  o.full = rig.target.image().copy();
  o.bounds = rig.bounds();
  o.first_num = rig.cache.first_depth();
  o.first = rig.needs_full();
  o.stops = rig.stops;
  o.clicks = rig.clicks;
  // A replay is possible only if the first pass left a usable cache. After an uncodable depth this
  // is a second full pass, so replay then holds the output of that.
  rig.run(rig.needs_full());
  o.replay = rig.target.image().copy();
  return o;
}

}  // namespace

// The widths run from the smallest reach, 1, to 33, which is more than the whole size of some
// rasters.
TEST(FastDepth, SameDepthsAsTheSearchAtEveryTextPixel) {
  for (const named_raster& r : all_rasters())
    for (int m : {1, 2, 5, 6, 13, 20, 33}) expect_same_depths(r, m);
}

// Here the found flag is carried from pixel to pixel, so a single wrong flag would also switch the
// kind of search at the next text pixel.
TEST(FastDepth, SameWholePassesAsTheSearch) {
  for (const named_raster& r : all_rasters())
    for (int m : {5, 9, 17, 33}) {
      const pass_outcome want = run_passes(r.raster, m, true);
      const pass_outcome have = run_passes(r.raster, m, false);
      const std::string what = r.name + ", max_edge_width " + std::to_string(m);
      EXPECT_TRUE(have.full == want.full) << what << ": full pass output";
      EXPECT_TRUE(have.replay == want.replay) << what << ": second render";
      EXPECT_EQ(have.bounds.left, want.bounds.left) << what;
      EXPECT_EQ(have.bounds.top, want.bounds.top) << what;
      EXPECT_EQ(have.bounds.right, want.bounds.right) << what;
      EXPECT_EQ(have.bounds.bottom, want.bounds.bottom) << what;
      EXPECT_EQ(have.first_num, want.first_num) << what;
      EXPECT_EQ(have.first, want.first) << what;
      EXPECT_EQ(have.stops, want.stops) << what;
      EXPECT_EQ(have.clicks, want.clicks) << what;
    }
}

// Bands of rows at once give the passes of one thread, byte for byte, with
// the same cache: the found chain, the codes, the bounds and the first depth
// joined in row order.
TEST(FastDepth, AnyNumberOfThreadsGivesTheSamePasses) {
  for (const named_raster& r : all_rasters())
    for (int m : {5, 13, 33}) {
      const pass_outcome want = run_passes(r.raster, m, false, 1);
      // 64 is more than the number of rows in several rasters, such as the one-row strip, so there
      // can be fewer rows than threads.
      for (int threads : {2, 7, platform::every_core(), 64}) {
        const pass_outcome have = run_passes(r.raster, m, false, threads);
        const std::string what = r.name + ", max_edge_width " + std::to_string(m) + ", threads " + std::to_string(threads);
        EXPECT_TRUE(have.full == want.full) << what << ": full pass output";
        EXPECT_TRUE(have.replay == want.replay) << what << ": second render";
        EXPECT_EQ(have.bounds, want.bounds) << what;
        EXPECT_EQ(have.first_num, want.first_num) << what;
        EXPECT_EQ(have.first, want.first) << what;
        EXPECT_EQ(have.stops, want.stops) << what;
        EXPECT_EQ(have.clicks, want.clicks) << what;
      }
    }
}

// Calls the map cannot answer go to the search: another raster, another
// max_edge_width, a point on background or outside, no map at all.
TEST(FastDepth, UnanswerableCallsGoToTheSearch) {
  std::mt19937 rng(7);
  const canvas a = blobs(60, 50, 10, 30, rng), b = blobs(60, 50, 10, 30, rng);
  render::fast_depth fast;
  fast.begin_pass(a, 6);
  // Both modes are compared, and the flags start afresh for each call so that no answer influences
  // the next.
  const auto same = [&](int x, int y, const canvas& raster, int m) {
    for (bool prev : {true, false}) {
      render::search_flags ref{false, prev}, got{false, prev};
      EXPECT_EQ(fast.depth(x, y, raster, m, got), render::edge_depth(x, y, raster, m, ref)) << x << ", " << y;
      EXPECT_EQ(got.found, ref.found) << x << ", " << y;
    }
  };
  // The steps of 3 start at -1, outside the raster. y also ends outside, at 50, while x ends on
  // the last column, 59.
  for (int y = -1; y <= 50; y += 3)
    for (int x = -1; x <= 60; x += 3) {
      same(x, y, b, 6);
      same(x, y, a, 9);
      // Raster and width match the map here, so text pixels can be answered from it; background
      // and outside points cannot.
      same(x, y, a, 6);
    }
  // One more than the map's largest reach. The earlier map for width 6 must not answer these calls
  // either.
  const int too_deep = render::depth_map::max_reach + 1;
  fast.begin_pass(a, too_deep);
  for (int y = 0; y < 50; y += 7)
    for (int x = 0; x < 60; x += 7) same(x, y, a, too_deep);
}
