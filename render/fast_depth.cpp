/*
 * Readies the distance map for one pass, or leaves every query to edge_depth.
 */
#include "render/fast_depth.h"

namespace render {

void fast_depth::begin_pass(const platform::canvas& source, int max_edge_width, int threads) {
  // Cleared first, so after an early return answers() matches no raster.
  source_ = nullptr;
  if (max_edge_width < 1 || max_edge_width > depth_map::max_reach) return;
  map_.build(source, max_edge_width, threads);
  source_ = &source;
}

}  // namespace render
