// The edge depth of a text pixel of the source raster: the distance to the
// nearest background pixel, rounded to the nearest integer and capped at
// max_edge_width.
//
// Background is exactly silver 0xC0C0C0; every other value, the invalid
// colour 0xFFFFFFFF of a read outside the raster included, is text. The
// search only reads the raster.
//
// Two searches serve it, chosen by prev_found: a walk over square rings
// around the pixel (nearest ring first, ending at one and a half times the
// ring of the first hit), or, after a text pixel whose search met no
// background at all, a single column max_edge_width to the right, which
// always yields max_edge_width and only decides whether the next pixel must
// walk rings again.
#pragma once

#include "platform/canvas.h"

namespace render {

// The flags a full pass carries from text pixel to text pixel, across row
// ends as well. found starts true; at every text pixel the pass copies it
// into prev_found and clears it before asking for the depth.
struct search_flags {
  bool found = true;
  bool prev_found = true;
};

// The reference search. Returns 1..max_edge_width for a text pixel (when
// max_edge_width is at least 1), and max_edge_width when no background pixel
// is within reach; sets flags.found when it meets a background pixel.
int edge_depth(int x, int y, const platform::canvas& source, int max_edge_width,
               search_flags& flags);

// The reference search as a depth source of a full pass (see fast_depth.h
// for the one the program uses).
struct reference_depth {
  void begin_pass(const platform::canvas&, int) {}
  int depth(int x, int y, const platform::canvas& source, int max_edge_width, search_flags& flags) const {
    return edge_depth(x, y, source, max_edge_width, flags);
  }
};

}  // namespace render
