// The field's gradients of a row's pixels, four at a time
// (gradient_kernels.cpp); signed_distance::gradient() is the plain
// reference, and does the pixels the kernel leaves.
#pragma once

#include <cstdint>

#include "render/style/segment.h"

namespace render::style {

// What the gradients of a row read.
struct gradient_inputs {
  const segment* segments;
  const float* normals;       // per segment, x and y
  const std::int32_t* codes;  // the row's (the field's nearest codes)
  int y;
};

// The unit gradients nx, ny of the pixels at xs of row in.y, four at a
// time; how many it did (a multiple of four; 0 in the plain kernels'
// build), the rest left to gradient().
int row_gradients(const gradient_inputs& in, const int* xs, int count, double* nx, double* ny);

}  // namespace render::style
