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

// Marks the upper halves of the processor's 256-bit registers unused
// (vzeroupper) where the AVX2 build runs. While something has left them in
// use (text shaping in Qt does), every SSE2 instruction of the code built
// for any processor waits on them: the field of a small title took 2.5
// times as long right after its text was laid out. The style pass clears
// them before its work; no result depends on it.
#if TITLORA_AVX2
[[gnu::target("avx"), gnu::noinline]] inline void clear_upper_halves_avx() { __builtin_ia32_vzeroupper(); }
#endif
inline void clear_upper_halves() {
#if TITLORA_AVX2
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) clear_upper_halves_avx();
#endif
}

// For the tests, which check that both builds give the same bytes: the
// build for any processor from now on (plain), or the usual choice again.
inline void use_plain_kernels(bool plain) { plain_kernels_asked().store(plain, std::memory_order_relaxed); }

}  // namespace render::style
