// The letters' coverage grown (or shrunk) by a distance, from the signed
// distance field: what the softer glows and the layer styles that blur a
// grown shape start from.
//
// Each pixel's level (0..65535) is the share of its area where
// delta >= edge (edge = -distance grows the letters by distance, a
// positive edge shrinks them), the field's delta taken as the plane
// through the centre's value with the centre's gradient, as the style
// pass's smooth edges are (pixel_spread); with smooth off, full or none by
// the centre alone. inverse: the share where delta < edge instead. The
// field must hold delta exactly to a pixel beyond edge on either side.
// Every row alone: the same bytes for any number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "render/progress.h"
#include "render/style/blur.h"
#include "render/style/signed_distance.h"

namespace render::style {

// The field's size of levels into out, on up to threads threads, serving
// progress once per row; false when progress said stop. Offset by (dx, dy):
// the level at pixel p is that at p - (dx, dy), the letters absent beyond
// the field.
bool grown_coverage(const signed_distance& field, double edge, bool smooth, bool inverse, int threads,
                    progress& p, level_plane& out, int dx = 0, int dy = 0);

}  // namespace render::style
