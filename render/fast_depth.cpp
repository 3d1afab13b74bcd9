#include "render/fast_depth.h"

namespace render {

void t_fast_depth::begin_pass(const platform::t_canvas& source, int max_edge_width) {
  source_ = nullptr;
  if (max_edge_width < 1 || max_edge_width > t_depth_map::max_reach) return;
  map_.build(source, max_edge_width);
  source_ = &source;
}

int t_fast_depth::depth(int x, int y, const platform::t_canvas& source, int max_edge_width,
                        t_search_flags& flags) {
  const bool answerable = &source == source_ && max_edge_width == map_.reach() &&
                          source.width() == map_.width() && source.height() == map_.height() &&
                          x >= 0 && y >= 0 && x < map_.width() && y < map_.height() && map_.depth(x, y) > 0;
  if (!answerable) return edge_depth(x, y, source, max_edge_width, flags);
  if (flags.prev_found) {
    if (map_.background_in_square(x, y)) flags.found = true;
    return map_.depth(x, y);
  }
  const int column = x + max_edge_width;
  if (column < map_.width() && map_.background_in_column(column, y)) flags.found = true;
  return max_edge_width;
}

}  // namespace render
