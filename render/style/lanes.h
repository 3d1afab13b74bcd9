// Four doubles at once, for the style pass's per-pixel kernels: GCC's
// vector types, which a function built for AVX2 keeps in one register and
// any other in two SSE2 ones. Each lane goes through the same IEEE
// operations in the same order as the scalar code it stands for (no fused
// multiply-add: these files build with -ffp-contract=off), so a kernel's
// results are the same bits on every machine and either way.
//
// Comparisons give masks (all ones or zero per lane), and select() picks
// whole lanes by them (a cast between the two types keeps the bits). The
// types never cross a call that is not inlined, so the ABI of passing them,
// which GCC warns of where AVX is not enabled, never arises: the style
// sources build with -Wno-psabi.
#pragma once

#include <cstdint>
#include <cstring>

namespace render::style {

using lanes = double __attribute__((vector_size(32)));
using lane_mask = std::int64_t __attribute__((vector_size(32)));
inline constexpr int lane_count = 4;

[[gnu::always_inline]] inline lanes splat(double v) { return lanes{v, v, v, v}; }

// Lanes from four doubles in a row, and back.
[[gnu::always_inline]] inline lanes load(const double* p) {
  lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void store(double* p, lanes v) { std::memcpy(p, &v, sizeof v); }
// Lanes of f(0) .. f(3), put together in registers: lanes set one by one
// through memory would wait on four small stores before one wide load.
template <class F>
[[gnu::always_inline]] inline lanes gather(F&& f) {
  return lanes{double(f(0)), double(f(1)), double(f(2)), double(f(3))};
}
template <class F>
[[gnu::always_inline]] inline lane_mask gather_mask(F&& f) {
  return lane_mask{std::int64_t(f(0)), std::int64_t(f(1)), std::int64_t(f(2)), std::int64_t(f(3))};
}

// with where m is set, without elsewhere: each lane one or the other whole.
[[gnu::always_inline]] inline lanes select(lane_mask m, lanes with, lanes without) {
  return m ? with : without;  // a blend where the processor has one
}

// std::fabs of each lane: the sign bit cleared.
[[gnu::always_inline]] inline lanes magnitude(lanes v) {
  constexpr std::int64_t bits = 0x7FFFFFFFFFFFFFFF;
  return (lanes)((lane_mask)v & lane_mask{bits, bits, bits, bits});
}

// std::sqrt of each lane, correctly rounded as it is.
[[gnu::always_inline]] inline lanes root(lanes v) {
  return lanes{__builtin_sqrt(v[0]), __builtin_sqrt(v[1]), __builtin_sqrt(v[2]), __builtin_sqrt(v[3])};
}

// Four lanes picked from a's and b's eight (0-3 a's, 4-7 b's), in the
// order given: the one shuffle both GCC and Clang build.
template <int I0, int I1, int I2, int I3>
[[gnu::always_inline]] inline lanes pick(lanes a, lanes b) {
  return __builtin_shufflevector(a, b, I0, I1, I2, I3);
}

// std::min(a, b) and std::max(a, b) of each lane: (b < a) ? b : a and
// (a < b) ? b : a, as the standard defines them.
[[gnu::always_inline]] inline lanes min_of(lanes a, lanes b) { return select(b < a, b, a); }
[[gnu::always_inline]] inline lanes max_of(lanes a, lanes b) { return select(a < b, b, a); }

}  // namespace render::style
