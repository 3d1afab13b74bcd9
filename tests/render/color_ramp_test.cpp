#include "render/color_ramp.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

using platform::rgb;
using platform::bgr_color;
using render::blend_colors;
using render::diffusion_width;
using render::ramp_step;

TEST(ColorRamp, BlendRoundings) {
  struct {
    bgr_color c1, c2;
    int s, n;
    bgr_color want;
  } cases[] = {
      // One half: 127.5 -> 128, 0.5 -> 0, 1.5 -> 2.
      {rgb(0, 0, 3), rgb(255, 1, 0), 2, 2, rgb(128, 0, 2)},
      // One quarter: 191.25 -> 191, 63.75 -> 64.
      {rgb(255, 0, 9), rgb(0, 255, 9), 2, 4, rgb(191, 64, 9)},
      // The 40-bit ratio lies above one sixth: 249 -> 0 gives just under
      // 207.5, so 207 where exact arithmetic would give 208.
      {rgb(7, 249, 0), rgb(7, 0, 249), 2, 6, rgb(7, 207, 42)},
      {rgb(0, 255, 0), rgb(255, 0, 0), 2, 3, rgb(85, 170, 0)},
      {rgb(0, 255, 0), rgb(255, 0, 0), 3, 3, rgb(170, 85, 0)},
      // The ends are the two colours, top byte cleared.
      {static_cast<bgr_color>(0x7F102030), static_cast<bgr_color>(0x01405060), 1, 5, 0x102030},
      {static_cast<bgr_color>(0x7F102030), static_cast<bgr_color>(0x01405060), 6, 5, 0x405060},
      // The invalid colour counts as 255 in every channel.
      {platform::colors::invalid, rgb(1, 1, 1), 2, 2, rgb(128, 128, 128)},
      // n = 0: c1 itself, top byte included.
      {static_cast<bgr_color>(0x80FEDCBA), 0, 1, 0, static_cast<bgr_color>(0x80FEDCBA)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(blend_colors(c.c1, c.c2, c.s, c.n), c.want)
        << std::hex << c.c1 << " " << c.c2 << std::dec << " s " << c.s << " n " << c.n;
}

TEST(ColorRamp, RampStepOfTheTransition) {
  // o = 2, t = 3 (u = 5): depth 4 is (5 - 4) * 2 / 4 = 0.5 from step 4, and
  // the half goes to the even 0.
  const int want[] = {1, 1, 2, 4, 5, 6, 6};
  for (int depth = 1; depth <= 7; ++depth) EXPECT_EQ(ramp_step(depth, 2, 5), want[depth - 1]) << depth;
  EXPECT_EQ(ramp_step(3, 3, 3), 1);  // no transition: outside up to o
  EXPECT_EQ(ramp_step(4, 3, 3), 4);  // and inside beyond
}

TEST(ColorRamp, DiffusionWidth) {
  EXPECT_EQ(diffusion_width(6, 12, 6), 2);  // 2.5 goes to the even 2
  EXPECT_EQ(diffusion_width(0, 12, 33), 0);
  EXPECT_EQ(diffusion_width(12, 12, 33), 32);
  EXPECT_EQ(diffusion_width(3, 12, 7), 2);  // 1.5 goes to 2
  EXPECT_EQ(diffusion_width(5, 0, 13), 0);  // no scale: no diffusion
}

// Within the ranges the controls allow the double rounding is never visible:
// both roundings equal the nearest integer of the exact value, halves even.
TEST(ColorRamp, SmallRangesRoundLikeExactArithmetic) {
  const auto nearest_even = [](std::int64_t num, std::int64_t den) {
    std::int64_t q = num / den, r = num % den;
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    return q;
  };
  for (int u = 1; u <= 32; ++u)
    for (int o = 0; o <= u; ++o)
      for (int depth = o + 1; depth <= u; ++depth)
        ASSERT_EQ(ramp_step(depth, o, u), depth - nearest_even(std::int64_t(u - depth) * o, u - o + 1))
            << "o " << o << " u " << u << " depth " << depth;
  for (int width = 5; width <= 33; ++width)
    for (int position = 0; position <= 12; ++position)
      ASSERT_EQ(diffusion_width(position, 12, width), nearest_even(std::int64_t(position) * (width - 1), 12))
          << position << " " << width;
}

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
// On x86-64 long double is the 80-bit extended real whose arithmetic the
// integer emulation follows; compare the two over many ramps.
namespace {

int extended_channel(int a, int b, int s, int n) {
  const long double r = static_cast<long double>(s - 1) / n;
  int e = 0;
  const long double m = std::frexp(r, &e);
  const long double r40 = r == 0 ? 0 : std::ldexp(std::round(std::ldexp(m, 40)), e - 40);
  const long double v = r40 * (b - a) + a;
  return static_cast<int>(static_cast<long long>(std::nearbyint(v)) & 0xFF);
}

}  // namespace

TEST(ColorRamp, MatchesExtendedPrecision) {
  const int channels[] = {0, 1, 2, 3, 64, 127, 128, 191, 200, 249, 254, 255};
  for (int n = 1; n <= 100; ++n)
    for (int s = -1; s <= n + 2; ++s)
      for (int a : channels)
        for (int b : channels)
          ASSERT_EQ(blend_colors(a, b, s, n), extended_channel(a, b, s, n))
              << "a " << a << " b " << b << " s " << s << " n " << n;
  for (int n : {1000003, 65537, 1 << 30})
    for (int s : {2, 3, n / 3, n - 1})
      for (int a : channels)
        ASSERT_EQ(blend_colors(a, 255 - a, s, n), extended_channel(a, 255 - a, s, n)) << s << " " << n;
}

TEST(ColorRamp, StepRoundingsMatchExtendedPrecision) {
  for (std::int64_t p : {1, 2, 3, 7, 31, 100, 12345, 2147483647})
    for (std::int64_t q : {3, 7, 12, 13, 99, 1000003})
      for (std::int64_t c : {1, 5, 11, 32, 1000, 2147483647}) {
        const long double want = std::nearbyint((static_cast<long double>(p) / q) * c);
        ASSERT_EQ(render::round_quotient_times(p, q, c), static_cast<std::int64_t>(want))
            << p << " " << q << " " << c;
      }
}
#endif
