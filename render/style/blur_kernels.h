// The blur's inner loop (blur_kernels.cpp), in a file of its own for its
// vector builds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace render::style {

// out[x] = (sum over k < taps of w[k] in[k][x] + 2^15) >> 16 for x < n: the
// taps' inputs are 16-bit, the weights below 2^16 and summing to at most
// 2^16, so every sum fits 32 bits and the result 16. out may be none of
// the inputs.
void weighted_sum(const std::uint16_t* const* in, const std::uint32_t* w, int taps, std::size_t n,
                  std::uint16_t* out);

}  // namespace render::style
