#include "render/render_pass.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/color_ramp.h"

namespace render {

void paint_output_background(platform::t_canvas& target, TColor background_color) {
  target.fill(background_color);
}

namespace {

constexpr std::uint32_t silver_raw = platform::to_raw(platform::clSilver) & 0xFFFFFFu;

// Background is exactly silver, whatever the top byte.
bool is_background(std::uint32_t raw) { return (raw & 0xFFFFFFu) == silver_raw; }

// blend_colors, remembered per step for the last pair of colours: with plain
// fills the pair never changes, and a shadow's pair never does.
class ramp_memo {
 public:
  TColor get(TColor a, TColor b, int s, int steps) {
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
  TColor c1_ = 0, c2_ = 0;
  int n_ = -1;
  std::vector<TColor> colour_;
  std::vector<bool> known_;
};

// One pass, with the values it fixes at its start. Depth is the search that
// gives a full pass its depths (fast_depth or reference_depth).
template <class Depth>
class classic_pass {
 public:
  classic_pass(pass_kind kind, const render_inputs& in, depth_cache& cache, platform::t_canvas& target,
               Depth& depth);

  // Visits every pixel of the scan range; false when progress said stop.
  bool run(progress& progress);
  bool cache_broken() const { return cache_broken_; }

 private:
  void paint_text_pixel(int x, int y, std::uint32_t* row);
  int depth_of(int x, int y);
  TColor shadow_color(int depth);
  void paint(std::uint32_t* row, int x, int y, TColor color) {
    row[x] = platform::to_raw(platform::resolve(color));
    target_.mark_dirty(x, y, x + 1, y + 1);
  }

  const bool full_;
  const render_inputs& in_;
  const platform::t_canvas& source_;
  depth_cache& cache_;
  platform::t_canvas& target_;
  Depth& depth_;
  const int o_, u_;
  const int diffusion_steps_;
  int x0_ = 0, y0_ = 0, x1_ = -1, y1_ = -1;  // the scan range, inclusive
  int anchor_x_ = 0, anchor_y_ = 0;          // tile position (0, 0)
  t_search_flags flags_;
  bool cache_broken_ = false;
  ramp_memo text_ramp_, shadow_ramp_;
};

template <class Depth>
classic_pass<Depth>::classic_pass(pass_kind kind, const render_inputs& in, depth_cache& cache,
                                  platform::t_canvas& target, Depth& depth)
    : full_(kind == pass_kind::full),
      in_(in),
      source_(*in.source),
      cache_(cache),
      target_(target),
      depth_(depth),
      o_(in.outside_width),
      u_(in.outside_width + in.transition_width),
      diffusion_steps_(diffusion_width(in.diffusion, in.diffusion_max, in.max_edge_width)) {
  // Only columns 4..width-1 of rows 4..height-1 are ever coded.
  const int last_x = source_.width() - 1, last_y = source_.height() - 1;
  if (full_) {
    x0_ = 4, y0_ = 4, x1_ = last_x, y1_ = last_y;
    anchor_x_ = x0_, anchor_y_ = y0_;
    cache.begin_recording(source_.width(), source_.height());
    depth_.begin_pass(source_, in.max_edge_width);
  } else {
    const text_bounds& b = cache.bounds();
    anchor_x_ = b.left - 1, anchor_y_ = b.top - 1;
    x0_ = std::max(anchor_x_, 4), y0_ = std::max(anchor_y_, 4);
    x1_ = std::min(b.right + 1, last_x), y1_ = std::min(b.bottom + 1, last_y);
    cache.begin_replay();
  }
  // A shadow pixel is written on another row than its text pixel's.
  x1_ = std::min(x1_, target.width() - 1);
  y1_ = std::min(y1_, target.height() - 1);
}

template <class Depth>
bool classic_pass<Depth>::run(progress& progress) {
  for (int y = y0_; y <= y1_; ++y) {
    if (!progress.serve()) return false;
    const std::uint32_t* src = source_.row(y);
    std::uint32_t* row = target_.row(y);
    for (int x = x0_; x <= x1_; ++x) {
      if (is_background(src[x])) continue;
      // A stop asked for while the loop was served still finishes this pixel.
      const bool go_on = progress.serve();
      paint_text_pixel(x, y, row);
      if (!go_on) return false;
    }
  }
  return true;
}

template <class Depth>
void classic_pass<Depth>::paint_text_pixel(int x, int y, std::uint32_t* row) {
  const t_tile_sizes& t = in_.tiles;
  // x and y never lie before the anchor, so the offsets are not negative.
  const TColor inside = in_.inside_swatch->pixel((x - anchor_x_) % t.inside_width, (y - anchor_y_) % t.inside_height);
  const TColor outside =
      in_.outside_swatch->pixel((x - anchor_x_) % t.outside_width, (y - anchor_y_) % t.outside_height);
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

template <class Depth>
int classic_pass<Depth>::depth_of(int x, int y) {
  if (!full_) return cache_.replay(x, y);
  flags_.prev_found = flags_.found;
  flags_.found = false;
  const int depth = depth_.depth(x, y, source_, in_.max_edge_width, flags_);
  // The rest of this pass still searches its depths; only the cache, and so
  // the next replay, would be wrong.
  if (!cache_.record(static_cast<std::int8_t>(depth), x, y)) cache_broken_ = true;
  return depth;
}

// A shadow cast by a pixel of depth 1 has the background colour, one cast by
// a pixel of depth B + 1 or more the full shadow colour.
template <class Depth>
TColor classic_pass<Depth>::shadow_color(int depth) {
  const int b = diffusion_steps_;
  if (b == 0) return in_.shadow_color;
  return shadow_ramp_.get(in_.background_color, in_.shadow_color, depth <= b ? depth : b + 1, b);
}

template <class Depth>
pass_result run(pass_kind kind, const render_inputs& in, depth_cache& cache, platform::t_canvas& target,
                progress& progress, Depth& depth) {
  classic_pass<Depth> pass(kind, in, cache, target, depth);
  pass_result result;
  if (!pass.run(progress))
    result.status = pass_status::stopped;
  else if (pass.cache_broken())
    result.status = pass_status::cache_broken;
  if (kind == pass_kind::full && result.status != pass_status::stopped)
    cache.finish_recording(result.status == pass_status::cache_broken);
  result.bounds = cache.bounds();
  return result;
}

}  // namespace

pass_result render_pass(pass_kind kind, const render_inputs& in, depth_cache& cache, platform::t_canvas& target,
                        progress& progress) {
  return run(kind, in, cache, target, progress, cache.depths());
}

pass_result render_strip(const render_inputs& in, depth_cache& cache, platform::t_canvas& target,
                         progress& progress) {
  paint_output_background(target, in.background_color);
  return render_pass(cache.needs_full_pass() ? pass_kind::full : pass_kind::replay, in, cache, target, progress);
}

pass_result render_pass_by_search(pass_kind kind, const render_inputs& in, depth_cache& cache,
                                  platform::t_canvas& target, progress& progress) {
  reference_depth search;
  return run(kind, in, cache, target, progress, search);
}

}  // namespace render
