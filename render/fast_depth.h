// The fast depth provider: the depths of edge_depth, exactly, from a distance
// map built once per full pass instead of a search per text pixel.
//
// A ring search always reaches the nearest background pixel (its walk goes
// on to one and a half times the ring of its first hit, and everything
// beyond lies farther than any pixel of that ring), so its depth is that
// pixel's distance, rounded and capped; it meets a background pixel exactly
// when one lies in the square of side 2 * max_edge_width + 1 around the text
// pixel. A column search always yields max_edge_width and meets a background
// pixel exactly when the column max_edge_width to the right holds one within
// max_edge_width rows. The found chain is kept as the pass carries it.
//
// The map describes the raster as it was at begin_pass. The pass only writes
// depth-cache codes, which are text like the black they replace, so the map
// stays true for the whole pass. Any call it cannot answer (another raster
// or size, another max_edge_width, a point outside the raster or on
// background, a max_edge_width outside 1..t_depth_map::max_reach) is passed
// to edge_depth.
#pragma once

#include "render/distance_transform.h"
#include "render/edge_depth.h"

namespace render {

class t_fast_depth : public t_depth_provider {
 public:
  void begin_pass(const platform::t_canvas& source, int max_edge_width) override;
  int depth(int x, int y, const platform::t_canvas& source, int max_edge_width,
            t_search_flags& flags) override;

 private:
  t_depth_map map_;
  const platform::t_canvas* source_ = nullptr;  // the raster the map was built from
};

}  // namespace render
