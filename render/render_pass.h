// The classic render pass: turns the source raster into the decorated text
// in the output strip, pixel by pixel.
//
// Pixels are 0x00BBGGRR colours; coordinates are pixels from the top-left,
// x to the right and y downwards. The caller owns every raster and the depth
// cache; the pass reads the inputs, writes the target's rows and the cache,
// and returns what happened. It calls progress.serve() at the start of every
// row and at every text pixel; when serve() says stop, the pass finishes the
// pixel it is on and returns stopped.
//
// A full pass finds every edge depth by searching the raster and leaves the
// depth cache and the text bounds behind; a replay pass reads the depths
// back from the cache over the text bounds widened by one pixel.
#pragma once

#include "platform/canvas.h"
#include "render/depth_cache.h"
#include "render/progress.h"
#include "render/swatch.h"

namespace render {

using platform::bgr_color;

// Everything that decides the picture, as plain values.
struct render_inputs {
  const platform::canvas* source = nullptr;          // silver is background, any other colour text
  const platform::canvas* inside_swatch = nullptr;   // the fills, sampled with the tile sizes
  const platform::canvas* outside_swatch = nullptr;
  tile_sizes tiles;                                  // each at least 1
  bgr_color background_color = 0;
  bgr_color shadow_color = 0;
  int max_edge_width = 1;                              // the deepest edge depth
  int outside_width = 0;                               // the rim's width, o
  int transition_width = 0;                            // the ramp's width; u = o + transition
  bool shadowing = false;
  int shadow_x = 0, shadow_y = 0;                      // the shadow's offset
  int diffusion = 0, diffusion_max = 0;                // the shadow's fade: diffusion of diffusion_max
};

enum class pass_kind { full, replay };

enum class pass_status {
  completed,     // every pixel painted; a full pass left the cache ready for a replay
  stopped,       // progress said stop; the cache needs a full pass if this one was full
  cache_broken,  // a full pass painted every pixel, but met a depth it cannot code
};

struct pass_result {
  pass_status status = pass_status::completed;
  text_bounds bounds;  // of the text pixels, as the last full pass found them
};

// Fills the output strip with the background colour.
void paint_output_background(platform::canvas& target, bgr_color background_color);

// One pass over the target, which must be the source's size. The tile
// pattern of both fills is anchored at the scan origin: (4, 4) in a full
// pass, (left - 1, top - 1) of the text bounds in a replay pass. A replay
// pass visits the bounds widened by one pixel, but never beyond the area a
// full pass scans (columns 4 to width - 1, rows 4 to height - 1).
//
// threads above 1 split the rows into bands that run at once, with the same
// bytes for any number: the found chain of the depth search, the depth
// codes, the bounds and the first depth are joined in row order, and a
// shadow lands only on background, one text pixel's each. Such a pass
// calls progress.serve() once, before it starts, on the calling thread.
pass_result render_pass(pass_kind kind, const render_inputs& in, depth_cache& cache, platform::canvas& target,
                        progress& progress, int threads = 1);

// One press of Render, as the window and the headless renderer both run
// it: the strip filled with the background, then a full pass when the cache
// needs one, else a replay.
pass_result render_strip(const render_inputs& in, depth_cache& cache, platform::canvas& target,
                         progress& progress, int threads = 1);

// The same pass with the reference search in place of the fast one: the
// same pixels, many times slower. For tests and benchmarks.
pass_result render_pass_by_search(pass_kind kind, const render_inputs& in, depth_cache& cache,
                                  platform::canvas& target, progress& progress);

}  // namespace render
