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
#include "render/dist_data.h"
#include "render/effect_params.h"
#include "render/render_pass.h"
#include "render/text_comparer.h"

namespace fixture {

using platform::TColor;
using art = std::initializer_list<std::string_view>;

// A silver canvas of the given size with the art drawn at (left, top).
inline platform::t_canvas raster(int width, int height, int left, int top, art rows) {
  platform::t_canvas c(width, height, platform::clSilver);
  int y = top;
  for (std::string_view row : rows) {
    for (int i = 0; i < int(row.size()); ++i)
      if (row[i] != '.') c.set_pixel(left + i, y, platform::clBlack);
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
// what the pass called. stop_rendering and render_button_click behave as
// the window's do for a pass in progress.
struct t_pass_rig {
  static constexpr TColor background = 0x203040;

  render::t_effect_params params;
  platform::t_canvas source;
  platform::t_canvas target;
  platform::t_canvas inside{59, 44, platform::clYellow};
  platform::t_canvas outside{59, 44, platform::clRed};
  render::t_text_comparer comparer;
  render::t_dist_data dist;
  render::t_text_bounds bounds;
  bool rendering = true;
  int messages = 0, stops = 0, clicks = 0;
  std::function<void()> on_message;  // runs inside every process_messages
  render::t_depth_provider* provider = nullptr;

  explicit t_pass_rig(platform::t_canvas raster)
      : source(std::move(raster)), target(source.width(), source.height(), platform::clWhite) {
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
    render::t_render_context ctx{params, source, target, inside, outside, comparer, dist, bounds, rendering,
                                 [this] {
                                   ++messages;
                                   if (on_message) on_message();
                                 },
                                 [this] {
                                   ++stops;
                                   comparer.first = true;
                                   rendering = false;
                                 },
                                 [this] {
                                   ++clicks;
                                   rendering = false;
                                 },
                                 provider};
    render::paint_output_background(target, params.background_color);
    render::render_effect(full, ctx);
  }

  // o = 0 and t = max_edge_width - 1 from outside black to inside pure red:
  // every depth d paints its own red level, step d of the ramp.
  void colour_by_depth() {
    params.outside.set_position(0);
    params.trans.set_position(params.max_edge_width - 1);
    inside.fill(0x0000FF);
    outside.fill(platform::clBlack);
  }
  // The depth that colour_by_depth() painted at (x, y); 0 for background.
  int painted_depth(int x, int y) const {
    const int u = params.trans.position();
    for (int d = 1; d <= params.max_edge_width; ++d)
      if (target.pixel(x, y) == render::blend_colors(platform::clBlack, 0x0000FF, d, u)) return d;
    return 0;
  }
};

}  // namespace fixture
