// The fast depth search: the depths of edge_depth, exactly, from a distance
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
// The map describes the raster as it was at begin_pass; a pass never writes
// the raster, so it stays true for the whole pass. Any call it cannot answer
// (another raster or size, another max_edge_width, a point outside the
// raster or on background, a max_edge_width outside 1..depth_map::max_reach)
// is passed to edge_depth.
#pragma once

#include "render/distance_transform.h"
#include "render/edge_depth.h"

namespace render {

class fast_depth {
 public:
  // Builds the map on threads threads; the same map for any number.
  void begin_pass(const platform::canvas& source, int max_edge_width, int threads = 1);

  int depth(int x, int y, const platform::canvas& source, int max_edge_width, search_flags& flags) const {
    if (!answers(x, y, source, max_edge_width)) return edge_depth(x, y, source, max_edge_width, flags);
    if (flags.prev_found) {
      if (map_.background_in_square(x, y)) flags.found = true;
      return map_.depth(x, y);
    }
    const int column = x + max_edge_width;
    if (column < map_.width() && map_.background_in_column(column, y)) flags.found = true;
    return max_edge_width;
  }

 private:
  bool answers(int x, int y, const platform::canvas& source, int max_edge_width) const {
    return &source == source_ && max_edge_width == map_.reach() && source.width() == map_.width() &&
           source.height() == map_.height() && x >= 0 && y >= 0 && x < map_.width() && y < map_.height() &&
           map_.depth(x, y) > 0;
  }

  depth_map map_;
  const platform::canvas* source_ = nullptr;  // the raster the map was built from
};

}  // namespace render
