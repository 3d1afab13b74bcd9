#include "render/render_pass.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/bands.h"
#include "render/color_ramp.h"

namespace render {

using platform::band;
using platform::bands_of;
using platform::run_bands;

void paint_output_background(platform::canvas& target, bgr_color background_color) {
  target.fill(background_color);
}

namespace {

constexpr std::uint32_t silver_raw = platform::to_raw(platform::colors::silver) & 0xFFFFFFu;

// Background is exactly silver, whatever the top byte.
bool is_background(std::uint32_t raw) { return (raw & 0xFFFFFFu) == silver_raw; }

// blend_colors, remembered per step for the last pair of colours: with plain
// fills the pair never changes, and a shadow's pair never does.
class ramp_memo {
 public:
  bgr_color get(bgr_color a, bgr_color b, int s, int steps) {
    if (a != c1_ || b != c2_ || steps != n_) {
      c1_ = a, c2_ = b, n_ = steps;
      known_.assign(std::size_t(steps) + 2, false);
      colour_.resize(std::size_t(steps) + 2);
    }
    if (s < 0 || s > steps + 1) return blend_colors(a, b, s, steps);
    if (!known_[s]) colour_[s] = blend_colors(a, b, s, steps), known_[s] = true;
    return colour_[s];
  }

 private:
  bgr_color c1_ = 0, c2_ = 0;
  int n_ = -1;
  std::vector<bgr_color> colour_;
  std::vector<bool> known_;
};

// What one pass fixes at its start: the scan range, the tile anchor and the
// ramp's widths.
struct scan {
  bool full;
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
  int anchor_x = 0, anchor_y = 0;        // tile position (0, 0)

  scan(pass_kind kind, const platform::canvas& source, const platform::canvas& target, const depth_cache& cache)
      : full(kind == pass_kind::full) {
    // Only columns 4..width-1 of rows 4..height-1 are ever coded.
    const int last_x = source.width() - 1, last_y = source.height() - 1;
    if (full) {
      x0 = 4, y0 = 4, x1 = last_x, y1 = last_y;
      anchor_x = x0, anchor_y = y0;
    } else {
      const text_bounds& b = cache.bounds();
      anchor_x = b.left - 1, anchor_y = b.top - 1;
      x0 = std::max(anchor_x, 4), y0 = std::max(anchor_y, 4);
      x1 = std::min(b.right + 1, last_x), y1 = std::min(b.bottom + 1, last_y);
    }
    x1 = std::min(x1, target.width() - 1);
    y1 = std::min(y1, target.height() - 1);
  }
  int rows() const { return std::max(0, y1 - y0 + 1); }
};

// The state carried from text pixel to text pixel in scan order, across
// rows and bands: the found chain of the search, and the depth before.
struct chain {
  bool found = true;
  int depth = -1;  // -1: no text pixel yet (a full pass), the first depth (a replay)
};

// The pass over rows [first_row, end_row) of the scan range, entered with
// the chain as the rows before left it. Depth is the search that gives a
// full pass its depths (fast_depth or reference_depth).
template <class Depth>
class band_pass {
 public:
  band_pass(const scan& sc, const render_inputs& in, depth_cache& cache, platform::canvas& target, Depth& depth,
            chain entry, bool mark)
      : sc_(sc),
        in_(in),
        source_(*in.source),
        cache_(cache),
        target_(target),
        depth_(depth),
        rec_(cache, entry.depth),
        found_(entry.found),
        replayed_(entry.depth),
        mark_(mark),
        o_(in.outside_width),
        u_(in.outside_width + in.transition_width),
        diffusion_steps_(diffusion_width(in.diffusion, in.diffusion_max, in.max_edge_width)) {}

  // Visits every pixel of the rows; false when progress said stop.
  bool run(int first_row, int end_row, progress* progress) {
    for (int y = first_row; y < end_row; ++y) {
      if (progress && !progress->serve()) return false;
      const std::uint32_t* src = source_.row(y);
      std::uint32_t* row = target_.row(y);
      for (int x = sc_.x0; x <= sc_.x1; ++x) {
        if (is_background(src[x])) continue;
        // A stop asked for while the loop was served still finishes this pixel.
        const bool go_on = !progress || progress->serve();
        paint_text_pixel(x, y, row);
        if (!go_on) return false;
      }
    }
    return true;
  }
  bool cache_broken() const { return cache_broken_; }
  const depth_cache::recorder& recorded() const { return rec_; }

 private:
  void paint_text_pixel(int x, int y, std::uint32_t* row) {
    const tile_sizes& t = in_.tiles;
    // x and y never lie before the anchor, so the offsets are not negative.
    const bgr_color inside =
        in_.inside_swatch->pixel((x - sc_.anchor_x) % t.inside_width, (y - sc_.anchor_y) % t.inside_height);
    const bgr_color outside =
        in_.outside_swatch->pixel((x - sc_.anchor_x) % t.outside_width, (y - sc_.anchor_y) % t.outside_height);
    const int depth = depth_of(x, y);
    paint(row, x, y, u_ == 0 ? inside : text_ramp_.get(outside, inside, ramp_step(depth, o_, u_), u_));

    if (!in_.shadowing) return;
    const int sx = x + in_.shadow_x, sy = y + in_.shadow_y;
    // A shadow falls only on background, so it never covers a text pixel.
    if (sx < 0 || sy < 0 || sx >= source_.width() || sy >= source_.height() || sx >= target_.width() ||
        sy >= target_.height() || !is_background(source_.row(sy)[sx]))
      return;
    paint(target_.row(sy), sx, sy, shadow_color(depth));
  }

  int depth_of(int x, int y) {
    if (!sc_.full) {
      // Eight-bit arithmetic that wraps: 127 + 1 gives -128.
      replayed_ = static_cast<std::int8_t>(static_cast<std::uint8_t>(replayed_ + cache_.code(x, y)));
      return replayed_;
    }
    search_flags flags{false, found_};
    const int depth = depth_.depth(x, y, source_, in_.max_edge_width, flags);
    found_ = flags.found;
    // The rest of this pass still searches its depths; only the cache, and
    // so the next replay, would be wrong.
    if (!rec_.record(static_cast<std::int8_t>(depth), x, y)) cache_broken_ = true;
    return depth;
  }

  // A shadow cast by a pixel of depth 1 has the background colour, one cast
  // by a pixel of depth B + 1 or more the full shadow colour.
  bgr_color shadow_color(int depth) {
    const int b = diffusion_steps_;
    if (b == 0) return in_.shadow_color;
    return shadow_ramp_.get(in_.background_color, in_.shadow_color, depth <= b ? depth : b + 1, b);
  }

  void paint(std::uint32_t* row, int x, int y, bgr_color color) {
    row[x] = platform::to_raw(platform::resolve(color));
    if (mark_) target_.mark_dirty(x, y, x + 1, y + 1);
  }

  const scan& sc_;
  const render_inputs& in_;
  const platform::canvas& source_;
  depth_cache& cache_;
  platform::canvas& target_;
  Depth& depth_;
  depth_cache::recorder rec_;
  bool found_;
  int replayed_;
  const bool mark_;
  const int o_, u_;
  const int diffusion_steps_;
  bool cache_broken_ = false;
  ramp_memo text_ramp_, shadow_ramp_;
};

// Where the found chain leaves a band of a full pass, entered found and not
// found: the map answers without a search, so walking a band twice costs
// two reads of the map per text pixel.
struct band_exit {
  bool has_text = false;
  chain from[2];  // [entered found]; the depth only when has_text
};

band_exit walk_band(const scan& sc, const render_inputs& in, const fast_depth& depth, int first_row, int end_row) {
  band_exit e;
  const platform::canvas& source = *in.source;
  for (int s = 0; s <= 1; ++s) {
    chain c{s == 1, -1};
    for (int y = first_row; y < end_row; ++y) {
      const std::uint32_t* src = source.row(y);
      for (int x = sc.x0; x <= sc.x1; ++x) {
        if (is_background(src[x])) continue;
        search_flags flags{false, c.found};
        c.depth = depth.depth(x, y, source, in.max_edge_width, flags);
        c.found = flags.found;
        e.has_text = true;
      }
    }
    e.from[s] = c;
  }
  return e;
}

template <class Depth>
pass_result run_single(const scan& sc, const render_inputs& in, depth_cache& cache, platform::canvas& target,
                       progress& progress, Depth& depth) {
  band_pass<Depth> pass(sc, in, cache, target, depth, {true, sc.full ? -1 : cache.first_depth()}, true);
  pass_result result;
  if (!pass.run(sc.y0, sc.y1 + 1, &progress))
    result.status = pass_status::stopped;
  else if (pass.cache_broken())
    result.status = pass_status::cache_broken;
  if (sc.full && result.status != pass_status::stopped)
    cache.finish_recording(pass.recorded().bounds(), pass.recorded().first(), pass.cache_broken());
  result.bounds = cache.bounds();
  return result;
}

text_bounds joined(const text_bounds& a, const text_bounds& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

pass_result run_bands_of(const scan& sc, const render_inputs& in, depth_cache& cache, platform::canvas& target,
                         int threads) {
  fast_depth& depth = cache.depths();
  std::vector<band> bands = bands_of(sc.rows(), threads);
  for (band& b : bands) b.first_row += sc.y0, b.end_row += sc.y0;

  // The way into every band, from the bands before it.
  std::vector<chain> entry(bands.size());
  if (sc.full) {
    std::vector<band_exit> exits(bands.size());
    run_bands(bands, [&](const band& b) { exits[b.index] = walk_band(sc, in, depth, b.first_row, b.end_row); });
    chain c{true, -1};
    for (std::size_t i = 0; i < bands.size(); ++i) {
      entry[i] = c;
      const chain& out = exits[i].from[c.found ? 1 : 0];
      c = {out.found, exits[i].has_text ? out.depth : c.depth};
    }
  } else {
    // A replay's depth before a band: the first depth and every code before.
    std::vector<int> sums(bands.size(), 0);
    run_bands(bands, [&](const band& b) {
      std::uint8_t sum = 0;
      for (int y = b.first_row; y < b.end_row; ++y) {
        const std::uint32_t* src = in.source->row(y);
        for (int x = sc.x0; x <= sc.x1; ++x)
          if (!is_background(src[x])) sum = static_cast<std::uint8_t>(sum + cache.code(x, y));
      }
      sums[b.index] = sum;
    });
    std::uint8_t before = static_cast<std::uint8_t>(cache.first_depth());
    for (std::size_t i = 0; i < bands.size(); ++i) {
      entry[i] = {true, static_cast<std::int8_t>(before)};
      before = static_cast<std::uint8_t>(before + sums[i]);
    }
  }

  std::vector<text_bounds> bounds(bands.size());
  std::vector<int> firsts(bands.size(), -1);
  std::vector<char> broken(bands.size(), 0);
  run_bands(bands, [&](const band& b) {
    band_pass<fast_depth> pass(sc, in, cache, target, depth, entry[b.index], false);
    pass.run(b.first_row, b.end_row, nullptr);
    bounds[b.index] = pass.recorded().bounds();
    firsts[b.index] = pass.recorded().first();
    broken[b.index] = pass.cache_broken();
  });
  target.mark_dirty(0, 0, target.width(), target.height());

  pass_result result;
  if (sc.full) {
    text_bounds all = cache.empty_bounds();
    int first = -1;
    bool any_broken = false;
    for (std::size_t i = 0; i < bands.size(); ++i) {
      all = joined(all, bounds[i]);
      if (first == -1) first = firsts[i];
      any_broken = any_broken || broken[i];
    }
    cache.finish_recording(all, first, any_broken);
    if (any_broken) result.status = pass_status::cache_broken;
  }
  result.bounds = cache.bounds();
  return result;
}

template <class Depth>
pass_result run(pass_kind kind, const render_inputs& in, depth_cache& cache, platform::canvas& target,
                progress& progress, Depth& depth, int threads) {
  const scan sc(kind, *in.source, target, cache);
  if (sc.full) cache.begin_recording(in.source->width(), in.source->height());
  if (threads <= 1) {
    if (sc.full) depth.begin_pass(*in.source, in.max_edge_width);
    return run_single(sc, in, cache, target, progress, depth);
  }
  if (!progress.serve()) return {pass_status::stopped, cache.bounds()};
  if (sc.full) cache.depths().begin_pass(*in.source, in.max_edge_width, threads);
  return run_bands_of(sc, in, cache, target, threads);
}

}  // namespace

pass_result render_pass(pass_kind kind, const render_inputs& in, depth_cache& cache, platform::canvas& target,
                        progress& progress, int threads) {
  return run(kind, in, cache, target, progress, cache.depths(), threads);
}

pass_result render_strip(const render_inputs& in, depth_cache& cache, platform::canvas& target,
                         progress& progress, int threads) {
  paint_output_background(target, in.background_color);
  return render_pass(cache.needs_full_pass() ? pass_kind::full : pass_kind::replay, in, cache, target, progress,
                     threads);
}

pass_result render_pass_by_search(pass_kind kind, const render_inputs& in, depth_cache& cache,
                                  platform::canvas& target, progress& progress) {
  reference_depth search;
  return run(kind, in, cache, target, progress, search, 1);
}

}  // namespace render
