// Which build of the style pass's kernels runs: those that take many
// pixels at once are built for AVX2 and for any processor, and give the
// same bytes either way (each lane by the same operations, or integer
// sums); the AVX2 build runs where the processor has it.
#pragma once

#include <atomic>

namespace render::style {

inline std::atomic<bool>& plain_kernels_asked() {
  static std::atomic<bool> asked{false};
  return asked;
}

// Whether the AVX2 build runs.
inline bool kernels_use_avx2() {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && !plain_kernels_asked().load(std::memory_order_relaxed);
#else
  return false;
#endif
}

// For the tests, which check that both builds give the same bytes: the
// build for any processor from now on (plain), or the usual choice again.
inline void use_plain_kernels(bool plain) { plain_kernels_asked().store(plain, std::memory_order_relaxed); }

}  // namespace render::style
