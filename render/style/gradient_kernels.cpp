// The field's gradients of many pixels of a row, four at a time
// (lanes.h): each lane by signed_distance::gradient()'s operations, so the
// same bits; built for AVX2 and for any processor, the AVX2 build where the
// processor has it (kernels.h).
#include "render/style/gradient_kernels.h"

#include "render/style/kernels.h"
#include "render/style/lanes.h"

namespace render::style {

namespace {

// gradient() for lane_count pixels at once: each lane by its operations.
// A pixel with no segment reads a segment of no length, then takes 0, 0.
[[gnu::always_inline]] inline void gradient_lanes(const gradient_inputs& in, const int* xs, double* nx, double* ny) {
  static const segment none{0, 0, 0, 0};
  static const float flat[2] = {0, 0};
  const segment* g[lane_count];
  const float* n[lane_count];
  std::int32_t codes[lane_count];
  for (int j = 0; j < lane_count; ++j) {
    codes[j] = in.codes[xs[j]];
    g[j] = codes[j] < 0 ? &none : in.segments + std::size_t(codes[j] >> 1);
    n[j] = codes[j] < 0 ? flat : in.normals + 2 * std::size_t(codes[j] >> 1);
  }
  const lanes ax = gather([&](int j) __attribute__((always_inline)) { return g[j]->x0; });
  const lanes ay = gather([&](int j) __attribute__((always_inline)) { return g[j]->y0; });
  const lanes bx = gather([&](int j) __attribute__((always_inline)) { return g[j]->x1; });
  const lanes by = gather([&](int j) __attribute__((always_inline)) { return g[j]->y1; });
  const lanes sx = gather([&](int j) __attribute__((always_inline)) { return n[j][0]; });
  const lanes sy = gather([&](int j) __attribute__((always_inline)) { return n[j][1]; });
  const lanes px = gather([&](int j) __attribute__((always_inline)) { return xs[j] + 0.5; });
  const lane_mask near = gather_mask([&](int j) __attribute__((always_inline)) { return codes[j] < 0 ? 0 : -1; });
  const lane_mask inside = gather_mask([&](int j) __attribute__((always_inline)) { return (codes[j] & 1) ? -1 : 0; });
  const lanes py = splat(in.y + 0.5), zero = splat(0), one = splat(1);
  const lanes dx = bx - ax, dy = by - ay;
  const lanes len2 = dx * dx + dy * dy;
  lanes t = ((px - ax) * dx + (py - ay) * dy) / len2;
  t = select(t < zero, zero, t), t = select(one < t, one, t);
  t = select(len2 > zero, t, zero);
  const lanes qx = ax + t * dx, qy = ay + t * dy;
  const lanes sign = select(inside, one, -one);
  const lanes ex = sign * (px - qx), ey = sign * (py - qy), d = root(ex * ex + ey * ey);
  const lane_mask corner = (d > splat(1e-9)) & (ex * sx + ey * sy < splat(0.995) * d);
  const lanes gx = select(near, select(corner, ex / d, sx), zero), gy = select(near, select(corner, ey / d, sy), zero);
  store(nx, gx), store(ny, gy);
}

void gradients_plain(const gradient_inputs& in, const int* xs, int count, double* nx, double* ny) {
  for (int i = 0; i + lane_count <= count; i += lane_count) gradient_lanes(in, xs + i, nx + i, ny + i);
}
#if TITLORA_AVX2
[[gnu::target("avx2")]] void gradients_avx2(const gradient_inputs& in, const int* xs, int count, double* nx,
                                             double* ny) {
  for (int i = 0; i + lane_count <= count; i += lane_count) gradient_lanes(in, xs + i, nx + i, ny + i);
}
#endif

}  // namespace

int row_gradients(const gradient_inputs& in, const int* xs, int count, double* nx, double* ny) {
  if (plain_kernels_built) return 0;
#if TITLORA_AVX2
  if (kernels_use_avx2())
    gradients_avx2(in, xs, count, nx, ny);
  else
#endif
    gradients_plain(in, xs, count, nx, ny);
  return count / lane_count * lane_count;
}

}  // namespace render::style
