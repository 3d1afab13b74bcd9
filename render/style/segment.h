// A straight piece of an outline or of a polygon's side.
#pragma once

namespace render::style {

struct segment {
  float x0, y0, x1, y1;  // output pixels; an outline's inside lies to the left of 0 -> 1 (y down)
};

}  // namespace render::style
