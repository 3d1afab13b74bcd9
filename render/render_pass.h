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
#include "render/edge_depth.h"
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
  std::function<void()> stop_rendering;       // a full pass ended with its depth cache broken
  std::function<void()> render_button_click;  // a completed pass turns the render off

  // Gives a full pass its depths; none: the reference search (edge_depth).
  t_depth_provider* depth_provider = nullptr;
};

// Fills the output strip with the background colour (the strip plus a
// one-pixel outline outside it).
void paint_output_background(platform::t_canvas& target, platform::TColor background_color);

// One pass; full says whether it is a full pass. Before every pixel it tests
// rendering and returns at once when it is clear (an interrupted pass: first
// unchanged, nothing called). It serves the event loop at the start of every
// row and at every text pixel.
//
// A completed pass clears first and calls render_button_click. A full pass
// whose depth cache met a depth it cannot code (a difference to the previous
// depth outside -1..+1) sets first at once and still paints every pixel,
// since its depths come from the search; once complete it calls
// stop_rendering instead, so that the next render is a full pass again.
//
// The tile pattern of both fills is anchored at the scan origin: (4, 4) in a
// full pass, (left - 1, top - 1) of text_bounds in a replay pass. A replay
// pass visits text_bounds widened by one pixel, but never beyond the area a
// full pass scans (columns 4 to width - 1, rows 4 to height - 1), whose
// pixels alone hold the codes.
void render_effect(bool full, t_render_context& ctx);

}  // namespace render
