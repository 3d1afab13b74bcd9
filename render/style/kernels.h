// Which build of the style pass's kernels runs: those that take many
// pixels at once are built for AVX2 and for any processor, and give the
// same bytes either way (each lane by the same operations, or integer
// sums); the AVX2 build runs where the processor has it.
//
// Built with -DTITLORA_PLAIN_KERNELS=ON (CMake), every kernel is its plain
// reference alone: no SSE2 or AVX2 build of any, the lanes taken one at a
// time by the scalar code they stand for. The bytes are the same.
// TITLORA_SSE2 and TITLORA_AVX2 say which vector builds are compiled; the
// kernels' files test them, never the compiler's own macros.
#pragma once

#include <atomic>

#if defined(__SSE2__) && !defined(TITLORA_PLAIN_KERNELS)
#define TITLORA_SSE2 1
#else
#define TITLORA_SSE2 0
#endif
#if defined(__x86_64__) && !defined(TITLORA_PLAIN_KERNELS)
#define TITLORA_AVX2 1
#else
#define TITLORA_AVX2 0
#endif

namespace render::style {

// Whether every kernel is built as its plain reference alone: the kernels
// of four lanes then leave every pixel to the scalar code they stand for.
#if defined(TITLORA_PLAIN_KERNELS)
inline constexpr bool plain_kernels_built = true;
#else
inline constexpr bool plain_kernels_built = false;
#endif

inline std::atomic<bool>& plain_kernels_asked() {
  static std::atomic<bool> asked{false};
  return asked;
}

// Whether the AVX2 build runs.
inline bool kernels_use_avx2() {
#if TITLORA_AVX2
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
