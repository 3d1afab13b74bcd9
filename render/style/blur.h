// The Gaussian blur of a coverage plane, shared by the shadow, the softer
// glows and the layer styles that blur a grown coverage.
//
// Sigma convention: sigma is the Gaussian's standard deviation in pixels
// (CSS and Skia: a blur radius B gives sigma = B / 2).
//
// Plane: levels 0..65535, rows of width, owned by the caller and blurred in
// place; the plane is taken as zero beyond its edges, and what the blur
// spreads beyond them is lost.
//
// Method, separable (the rows, then the columns):
//   - sigma up to 16 / 3: the sampled Gaussian cut at 3 sigma
//     (blur_kernel), at most 33 taps;
//   - above: three extended box filters a side (Gwosdek, Grewenig, Bruhn and
//     Weickert, 2011), each a box of 2r + 1 taps with a fraction alpha of a
//     tap more at either end, whose variance is sigma^2 / 3 exactly, so
//     that the three have the Gaussian's variance. Running sums: the cost of
//     a pixel does not depend on sigma.
// Accuracy against the true Gaussian of the same sigma: the edge of a
// half-plane (an erf) within 1.0 % of the step (2.5 of 255 levels) by the
// boxes, within 0.3 % by the sampled kernel for sigma 2 and more (below,
// the sampled kernel parts from the continuous one: 5 % at sigma 1/2); a
// pixel's spread along a line within 6.3 % of the Gaussian's peak by the
// boxes.
// Exact bytes: integer weights summing to 2^16 and integer sums, rounded to
// 16 bits after each pass; every row (and every column) is blurred alone, so
// the bytes are the same on every machine and for any number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/large_pages.h"
#include "render/progress.h"

namespace render::style {

// A plane of levels as the layers keep one (the shadow's, the glows', the
// inner shadow's and satin's): made with its values unset, as every stage
// that makes one writes each of them, so that its pages are first touched
// there, on that stage's threads.
using level_plane = platform::large_vector<std::uint16_t>;

// The sampled Gaussian's kernel, radius ceil(3 sigma): integer weights,
// symmetric, summing to exactly 65536.
std::vector<std::uint32_t> gaussian_kernel(double sigma);

// How far the blur of sigma spreads a pixel, in pixels on each side (0 when
// sigma <= 0).
int blur_reach(double sigma);

// Blurs the plane in place, on up to threads threads, serving progress
// once per row of the row pass and per strip of columns of the column pass.
// sigma <= 0 leaves it as it is. false when progress said stop (the plane
// then half blurred).
bool gaussian_blur(std::uint16_t* plane, int width, int height, double sigma, int threads, progress& p);

}  // namespace render::style
