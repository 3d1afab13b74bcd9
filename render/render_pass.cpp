#include "render/render_pass.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/color_ramp.h"
#include "render/swatch.h"

namespace render {

using platform::clSilver;

void paint_output_background(platform::t_canvas& target, TColor background_color) {
  // The strip plus a one-pixel outline all round, so that the black outline
  // falls just outside it.
  target.pen = {platform::clBlack, platform::psSolid};
  target.brush.color = background_color;
  target.rectangle(-1, -1, target.width() + 1, target.height() + 1);
}

namespace {

// One pass, with the values it fixes at its start.
class t_pass {
 public:
  t_pass(bool full, t_render_context& ctx, t_depth_provider& depth);

  // Visits every pixel of the scan range; false when rendering was found
  // clear, before a pixel or once the last row was done.
  bool run();
  bool cache_broken() const { return cache_broken_; }

 private:
  void serve() {
    if (ctx_.process_messages) ctx_.process_messages();
  }
  void paint_text_pixel(int x, int y);
  int depth_of(int x, int y);
  TColor shadow_color(int depth);
  // blend_colors, remembered per step for the last pair of colours: with
  // plain fills the pair never changes, and a shadow's pair never does.
  struct t_ramp_memo {
    TColor c1 = 0, c2 = 0;
    int n = -1;
    std::vector<TColor> colour;
    std::vector<bool> known;
    TColor get(TColor a, TColor b, int s, int steps) {
      if (a != c1 || b != c2 || steps != n) {
        c1 = a, c2 = b, n = steps;
        known.assign(std::size_t(steps) + 2, false);
        colour.resize(std::size_t(steps) + 2);
      }
      if (s < 0 || s > steps + 1) return blend_colors(a, b, s, steps);
      if (!known[s]) colour[s] = blend_colors(a, b, s, steps), known[s] = true;
      return colour[s];
    }
  } text_ramp_, shadow_ramp_;
  // With the clear pen, Rectangle(x, y, x + 2, y + 2) paints exactly (x, y).
  void paint(int x, int y, TColor color) {
    ctx_.target.brush.color = color;
    ctx_.target.rectangle(x, y, x + 2, y + 2);
  }

  const bool full_;
  t_render_context& ctx_;
  t_depth_provider& depth_;
  const t_tile_sizes tiles_;
  const int o_, u_;
  int x0_ = 0, y0_ = 0, x1_ = -1, y1_ = -1;  // the scan range, inclusive
  int anchor_x_ = 0, anchor_y_ = 0;          // tile position (0, 0)
  t_search_flags flags_;
  bool cache_broken_ = false;
  const std::function<void()> on_uncodable_;
};

t_pass::t_pass(bool full, t_render_context& ctx, t_depth_provider& depth)
    : full_(full),
      ctx_(ctx),
      depth_(depth),
      tiles_(clamp_tile_sizes(ctx.params, ctx.inside_swatch.width(), ctx.inside_swatch.height())),
      o_(ctx.params.outside.position()),
      u_(o_ + ctx.params.trans.position()),
      on_uncodable_([this] {
        // The rest of this pass still searches its depths; only the cache,
        // and so the next replay, would be wrong.
        cache_broken_ = true;
        ctx_.text_comparer.first = true;
      }) {
  ctx.target.pen.style = platform::psClear;
  ctx.dist_data.reset();
  // Only columns 4..width-1 of rows 4..height-1 are ever coded.
  const int last_x = ctx.source.width() - 1, last_y = ctx.source.height() - 1;
  if (full) {
    x0_ = 4, y0_ = 4, x1_ = last_x, y1_ = last_y;
    ctx.text_bounds = {last_x, last_y, 1, 1};  // empty: the first text pixel sets all four
    anchor_x_ = x0_, anchor_y_ = y0_;
    depth_.begin_pass(ctx.source, ctx.params.max_edge_width);
  } else {
    const t_text_bounds& b = ctx.text_bounds;
    anchor_x_ = b.left - 1, anchor_y_ = b.top - 1;
    x0_ = std::max(anchor_x_, 4), y0_ = std::max(anchor_y_, 4);
    x1_ = std::min(b.right + 1, last_x), y1_ = std::min(b.bottom + 1, last_y);
  }
  flags_.found = true;
}

bool t_pass::run() {
  for (int y = y0_; y <= y1_; ++y) {
    serve();
    for (int x = x0_; x <= x1_; ++x) {
      if (!ctx_.rendering) return false;
      if (ctx_.source.pixel(x, y) == clSilver) continue;
      serve();
      paint_text_pixel(x, y);
    }
  }
  // A Stop served at the very last pixel still ends the pass as interrupted.
  return ctx_.rendering;
}

void t_pass::paint_text_pixel(int x, int y) {
  if (full_) ctx_.text_bounds.extend_text_bounds(x, y);
  // x and y never lie before the anchor, so the offsets are not negative.
  const TColor inside = ctx_.inside_swatch.pixel((x - anchor_x_) % tiles_.inside_width,
                                                 (y - anchor_y_) % tiles_.inside_height);
  const TColor outside = ctx_.outside_swatch.pixel((x - anchor_x_) % tiles_.outside_width,
                                                   (y - anchor_y_) % tiles_.outside_height);
  const int depth = depth_of(x, y);
  paint(x, y, u_ == 0 ? inside : text_ramp_.get(outside, inside, ramp_step(depth, o_, u_), u_));

  const t_effect_params& p = ctx_.params;
  const int sx = x + p.x.position(), sy = y + p.y.position();
  // A shadow falls only on background, so it never covers a text pixel.
  if (p.shadowing && ctx_.source.pixel(sx, sy) == clSilver) paint(sx, sy, shadow_color(depth));
}

int t_pass::depth_of(int x, int y) {
  if (!full_) return ctx_.dist_data.get_num(x, y, ctx_.source);
  flags_.prev_found = flags_.found;
  flags_.found = false;
  const int depth = depth_.depth(x, y, ctx_.source, ctx_.params.max_edge_width, flags_);
  ctx_.dist_data.add_num(static_cast<std::int8_t>(depth), x, y, ctx_.source, on_uncodable_);
  return depth;
}

// A shadow cast by a pixel of depth 1 has the background colour, one cast by
// a pixel of depth B + 1 or more the full shadow colour.
TColor t_pass::shadow_color(int depth) {
  const t_effect_params& p = ctx_.params;
  const int b = diffusion_width(p.diffusion.position(), p.diffusion.max(), p.max_edge_width);
  if (b == 0) return p.shadow_color;
  return shadow_ramp_.get(p.background_color, p.shadow_color, depth <= b ? depth : b + 1, b);
}

}  // namespace

void render_effect(bool full, t_render_context& ctx) {
  t_reference_depth reference;
  t_pass pass(full, ctx, ctx.depth_provider ? *ctx.depth_provider : reference);
  if (!pass.run()) return;
  if (pass.cache_broken()) {
    if (ctx.stop_rendering) ctx.stop_rendering();
    return;
  }
  ctx.text_comparer.first = false;
  if (ctx.render_button_click) ctx.render_button_click();
}

}  // namespace render
