// The depth cache: a full pass writes the depth of every text pixel it visits
// into the source raster as a difference to the depth of the text pixel
// before it (black -1, white 0, grey +1); a replay pass reads them back in
// the same order. The depth of the first text pixel is held here.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/canvas.h"

namespace render {

class t_dist_data {
 public:
  // Prepares for a pass: last_num := -1; first_num is kept.
  void reset() { last_num = -1; }

  // Records the depth of the text pixel (x, y). A difference to the previous
  // depth outside -1..+1 cannot be coded: the pixel keeps its colour and
  // stop_rendering runs. Returns false in that case.
  bool add_num(std::int8_t num, int x, int y, platform::t_canvas& canvas,
               const std::function<void()>& stop_rendering);

  // The depth of the text pixel (x, y), from the code it holds; the first
  // call after reset gives first_num without reading the pixel. A colour that
  // is no code adds nothing; the sum wraps in eight bits.
  std::int8_t get_num(int x, int y, const platform::t_canvas& canvas);

  std::int8_t first_num = 0;
  std::int8_t last_num = 0;
};

// The rectangle of the text pixels the last full pass visited, inclusive.
struct t_text_bounds {
  int left = 0, top = 0, right = 0, bottom = 0;

  void extend_text_bounds(int x, int y) {
    if (x < left) left = x;
    if (x > right) right = x;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  }
};

}  // namespace render
