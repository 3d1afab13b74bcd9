// The colour ramp: colours between two colours, channel by channel, and the
// two roundings that choose a step along a ramp.
//
// Colours are 0x00BBGGRR; each channel is read as an unsigned byte. Real
// arithmetic is that of an 80-bit extended real (a 64-bit significand,
// halves to even), emulated exactly in integers so that every compiler and
// processor gives the same colours; the ratio of a ramp step is held as a
// 6-byte real (a 40-bit significand, rounded half away from zero).
#pragma once

#include <cstdint>

#include "platform/color.h"

namespace render {

using platform::bgr_color;

// Step s of a ramp of n steps from c1 (step 1) to c2 (step n + 1). n = 0
// returns c1 unchanged, top byte included; otherwise the top byte is 0 and
// each channel is the low byte of round(r * (b - a) + a), r = (s - 1) / n.
bgr_color blend_colors(bgr_color c1, bgr_color c2, int s, int n);

// round((p / q) * c): the quotient first, both operations to a 64-bit
// significand, the result to the nearest integer; halves to even throughout.
// 0 when q is 0; saturates at the 64-bit range. |q| must be below 2^61.
std::int64_t round_quotient_times(std::int64_t p, std::int64_t q, std::int64_t c);

// The ramp step of a text pixel of the given depth, o the outside width and
// u the outside plus the transition width: 1 up to depth o, u + 1 beyond
// depth u, and depth - round(((u - depth) / (u - o + 1)) * o) between.
int ramp_step(int depth, int o, int u);

// The number of depths over which a shadow fades in:
// round((position / max) * (max_edge_width - 1)), 0 when max is 0.
int diffusion_width(int position, int max, int max_edge_width);

}  // namespace render
