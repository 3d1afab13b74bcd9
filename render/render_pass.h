// The render pass: turns the source raster into the decorated text in the
// output strip, pixel by pixel, serving the event loop as it goes.
//
// A full pass finds every edge depth by searching the raster and leaves the
// depth cache and the text bounds behind; a replay pass reads the depths back
// from the cache over the text bounds widened by one pixel.
#pragma once

#include <functional>

#include "platform/canvas.h"
#include "render/dist_data.h"
#include "render/effect_params.h"
#include "render/text_comparer.h"

namespace render {

// Everything a pass works on and calls out to. The window (or the headless
// renderer) owns all of it; the pass holds nothing of its own between runs.
struct t_render_context {
  const t_effect_params& params;
  platform::t_canvas& source;          // the source raster, also the depth cache
  platform::t_canvas& target;          // the output strip
  const platform::t_canvas& inside_swatch;
  const platform::t_canvas& outside_swatch;
  t_text_comparer& text_comparer;
  t_dist_data& dist_data;
  t_text_bounds& text_bounds;
  const bool& rendering;               // tested before every pixel

  std::function<void()> process_messages;     // serve the event loop
  std::function<void()> stop_rendering;       // the depth cache cannot code a depth
  std::function<void()> render_button_click;  // a completed pass turns the render off
};

// Fills the output strip with the background colour (the strip plus a
// one-pixel outline outside it).
void paint_output_background(platform::t_canvas& target, platform::TColor background_color);

// One pass; full says whether it is a full pass.
void render_effect(bool full, t_render_context& ctx);

}  // namespace render
