// Small hand-made rasters and a rig that runs render passes on them.
//
// Rasters are drawn as ASCII art, top row first: '.' is silver background,
// any other character black text. Digits in an art may stand for expected
// depths; depth_at() reads them back.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "render/color_ramp.h"
#include "render/depth_cache.h"
#include "render/model_inputs.h"
#include "render/render_pass.h"
#include "settings/effect_model.h"

namespace fixture {

using platform::bgr_color;
using art = std::initializer_list<std::string_view>;

// A silver canvas of the given size with the art drawn at (left, top).
inline platform::canvas raster(int width, int height, int left, int top, art rows) {
  platform::canvas c(width, height, platform::colors::silver);
  int y = top;
  for (std::string_view row : rows) {
    for (int i = 0; i < int(row.size()); ++i)
      if (row[i] != '.') c.set_pixel(left + i, y, platform::colors::black);
    ++y;
  }
  c.take_dirty();
  return c;
}

// The digit at (x, y) of an art placed at (left, top); 0 for anything else.
inline int depth_at(art rows, int left, int top, int x, int y) {
  if (y < top || y - top >= int(rows.size())) return 0;
  const std::string_view row = rows.begin()[y - top];
  if (x < left || x - left >= int(row.size())) return 0;
  const char ch = row[x - left];
  return ch >= '0' && ch <= '9' ? ch - '0' : 0;
}

// Everything a pass needs, as the window would hold it, with counters of
// what the pass reported: a completed pass counts a click (the window gives
// the Render button back), a broken cache a stop.
struct pass_rig {
  static constexpr bgr_color background = 0x203040;

  settings::effect_model params;
  platform::canvas source;
  platform::canvas target;
  platform::canvas inside{59, 44, platform::colors::yellow};
  platform::canvas outside{59, 44, platform::colors::red};
  render::depth_cache cache;
  bool rendering = true;
  int messages = 0, stops = 0, clicks = 0;
  std::function<void()> on_message;  // runs inside every serve
  bool by_search = false;            // the reference search instead of the fast one
  int threads = 1;                   // bands of rows at once
  render::pass_result last;

  struct counting_progress final : render::progress {
    pass_rig& rig;
    explicit counting_progress(pass_rig& r) : rig(r) {}
    bool serve() override {
      ++rig.messages;
      if (rig.on_message) rig.on_message();
      return rig.rendering;
    }
  };

  explicit pass_rig(platform::canvas raster)
      : source(std::move(raster)), target(source.width(), source.height(), platform::colors::white) {
    params.max_edge_width = 6;
    params.trans.set_position(0);
    params.outside.set_position(1);
    params.background_color = background;
    params.shadow_color = 0x808080;
    params.inside_tile_width = params.inside_tile_height = 10;
    params.outside_tile_width = params.outside_tile_height = 10;
  }

  // The paint of the output strip while a render is on: the background, then
  // one pass.
  void run(bool full) {
    messages = 0;
    rendering = true;
    const render::render_inputs in = render::inputs_of(params, source, inside, outside);
    counting_progress progress(*this);
    const render::pass_kind kind = full ? render::pass_kind::full : render::pass_kind::replay;
    render::paint_output_background(target, params.background_color);
    last = by_search ? render::render_pass_by_search(kind, in, cache, target, progress)
                     : render::render_pass(kind, in, cache, target, progress, threads);
    if (last.status == render::pass_status::completed) ++clicks;
    if (last.status == render::pass_status::cache_broken) ++stops;
    rendering = false;
  }
  bool needs_full() const { return cache.needs_full_pass(); }
  const render::text_bounds& bounds() const { return cache.bounds(); }

  // o = 0 and t = max_edge_width - 1 from outside black to inside pure red:
  // every depth d paints its own red level, step d of the ramp.
  void colour_by_depth() {
    params.outside.set_position(0);
    params.trans.set_position(params.max_edge_width - 1);
    inside.fill(0x0000FF);
    outside.fill(platform::colors::black);
  }
  // The depth that colour_by_depth() painted at (x, y); 0 for background.
  int painted_depth(int x, int y) const {
    const int u = params.trans.position();
    for (int d = 1; d <= params.max_edge_width; ++d)
      if (target.pixel(x, y) == render::blend_colors(platform::colors::black, 0x0000FF, d, u)) return d;
    return 0;
  }
};

}  // namespace fixture
