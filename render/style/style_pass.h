// The style pass: the letters with smooth edges, strokes outside them,
// glows, a blurred shadow, bevel and emboss, and gradient fills, from the
// signed distance of every pixel to the letters' outline.
//
// Layers, bottom to top: background, shadow, outer glow, strokes 1..4 (1
// nearest the letters), the letters' fill, inner glow, bevel lighting. The
// fill over delta (see signed_distance.h): the outside fill for
// 0 <= delta < Outside Width, a linear blend to the inside fill over the
// next Transition Width, the inside fill beyond.
//
// Pixel value: with Smooth = 1, the average of the layered result over the
// pixel's area, delta taken as the plane through the centre's value with the
// centre's gradient (exact for straight edges; within a level for curves of
// a radius of a few pixels). Where no layer changes within the pixel's span
// of delta the centre's value is exact; a smooth fall-off (glow, bevel) is
// integrated by a three-point rule that matches the area's moments; where a
// boundary crosses the pixel, each band between boundaries is taken at its
// mean (two points matching its variance on smooth parts), weighted by its
// share of the area (pixel_spread in style_math.h). With Smooth = 0 each
// pixel takes the layered result at its centre.
//
// Output: every pixel as straight-alpha ARGB (0xAARRGGBB; the background is
// transparent, and every layer's opacity is carried) and as the opaque
// picture over the background colour (0xFFRRGGBB, as platform::canvas rows
// hold). Exact bytes: a fixed order of operations (style_math.h), and
// every stage that runs on threads computes each row alone (rows.h), so
// the bytes are the same for any number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QRect>

#include "platform/large_pages.h"
#include "render/progress.h"
#include "render/style/fills.h"
#include "render/style/signed_distance.h"
#include "settings/style_params.h"

namespace render::style {

// Everything one style pass works on; plain values, owned by the caller.
struct style_inputs {
  // The letters: a coverage raster (a mask; the output has its size / scale)
  // or, when set, polygons (the text; the output has their size).
  const coverage_raster* coverage = nullptr;
  const letter_outline* outline = nullptr;
  fill_source inside, outside;
  int anchor_x = 4, anchor_y = 4;  // where tile (0, 0) starts, as in the classic full pass
  bgr_color background_color = platform::colors::silver;
  // From [Fill Params].
  int outside_width = 0, transition_width = 0;
  bool shadowing = false;
  int shadow_x = 1, shadow_y = 1;
  bgr_color shadow_color = platform::colors::gray;
  int diffusion_width = 0;  // the classic ramp's B: render::diffusion_width(Diffusion, 12, Max Edge Width)
  int max_edge_width = 13;  // the depth the fill reads is capped here, as in the classic pass
  settings::style_params style;
  // Threads the pass may run on (1 and up); the bytes are the same for any.
  int threads = 1;
};

// A picture's pixels, rows of the output's width (vectors whose growing
// writes nothing: the rows write every pixel).
using style_pixels = platform::large_vector<std::uint32_t>;

struct style_output {
  // Which pictures the caller wants (each takes 4 bytes per pixel); the
  // pass keeps these and rows_done, and fills the other members.
  bool want_argb = true, want_rgb = true;
  int width = 0, height = 0;
  style_pixels argb;  // straight alpha, rows of width; empty unless wanted
  style_pixels rgb;   // over the background colour; empty unless wanted
  // Told, on the calling thread, each time the output rows before end are
  // final, so that a window can show them as they come; may be empty.
  std::function<void(int end)> rows_done;
};

// too_detailed: the letters' outline has more than
// signed_distance::max_segments segments (a mask of noise); nothing drawn.
enum class style_status { completed, stopped, too_detailed };

struct style_result {
  style_status status = style_status::completed;
  QRect bounds;  // every pixel with any opacity (null when there is none)
};

// Runs the pass. It serves progress about once per row's worth of work in
// every stage, and at the start of every output row: per raster row while
// the outline is traced, per row of the distance field's two sweeps, of the
// shadow's casting and of its blur's row pass, per strip of its column pass
// (blur.h), of the letters' box for the gradient, then per output row (on several threads, the rows
// of each block of rows before the block: rows.h). When serve() says false it
// returns stopped at once, leaving the output rows done so far (the rest
// transparent, and the background colour in rgb). No letters, an empty
// coverage or outline, a scale outside 1..16 or pixels that do not fill
// width x height: an empty output (0 x 0), completed, with null bounds.
style_result style_pass(const style_inputs& in, progress& p, style_output& out);

// How far the pass draws beyond the letters' ink, on each side, in output
// pixels: the strokes, the outer glow, the shadow with its offset and blur,
// and one pixel for the smooth edge. The auto strip adds these margins.
struct style_margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};
style_margins margins_needed(const settings::style_params& p, bool shadowing, int shadow_x, int shadow_y);

}  // namespace render::style
