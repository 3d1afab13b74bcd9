#include "render/color_ramp.h"

#include <limits>

namespace render {

namespace {

using u128 = unsigned __int128;

// A real value held exactly: (-1)^neg * m * 2^-k.
struct exact_real {
  bool neg = false;
  u128 m = 0;
  int k = 0;
};

enum class halves { to_even, away_from_zero };

int bit_length(u128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64), lo = static_cast<std::uint64_t>(v);
  if (hi) return 128 - __builtin_clzll(hi);
  return lo ? 64 - __builtin_clzll(lo) : 0;
}

u128 magnitude(std::int64_t v) {
  return v < 0 ? u128(-(v + 1)) + 1 : u128(v);
}

// Keeps at most `bits` significant bits. sticky: the true value lies
// strictly beyond m * 2^-k in magnitude, by less than one unit of m's last
// bit (the remainder of a division); callers that pass it give m more bits
// than they keep.
exact_real round_significand(exact_real v, int bits, halves rule, bool sticky = false) {
  const int drop = bit_length(v.m) - bits;
  if (drop <= 0) return v;
  const u128 kept = v.m >> drop;
  const u128 rest = v.m & ((u128(1) << drop) - 1);
  const u128 half = u128(1) << (drop - 1);
  const bool up = rule == halves::away_from_zero
                      ? rest >= half
                      : rest > half || (rest == half && (sticky || (kept & 1)));
  v.m = kept + (up ? 1 : 0);
  v.k -= drop;
  if (bit_length(v.m) > bits) {  // carried into a new top bit; the bit let go is 0
    v.m >>= 1;
    v.k -= 1;
  }
  return v;
}

// p / q to a 64-bit significand. q is not 0 and |q| < 2^61, so the integer
// quotient below has more than 64 bits and the remainder only breaks ties.
exact_real quotient(std::int64_t p, std::int64_t q) {
  const u128 ap = magnitude(p), aq = magnitude(q);
  if (ap == 0) return {};
  const int shift = 126 - bit_length(ap);
  const u128 n = ap << shift;
  const exact_real v{(p < 0) != (q < 0), n / aq, shift};
  return round_significand(v, 64, halves::to_even, n % aq != 0);
}

exact_real times(exact_real v, std::int64_t c) {
  v.neg = v.neg != (c < 0);
  v.m *= magnitude(c);  // below 2^128: a 64-bit significand times below 2^64
  return round_significand(v, 64, halves::to_even);
}

std::int64_t round_half_even(const exact_real& v) {
  constexpr u128 limit = u128(std::numeric_limits<std::int64_t>::max());
  if (v.m == 0) return 0;
  u128 i;
  if (v.k <= 0) {
    i = bit_length(v.m) - v.k > 63 ? limit : v.m << -v.k;
  } else if (v.k >= 128) {
    i = 0;  // below 2^-63
  } else {
    i = v.m >> v.k;
    const u128 rest = v.m & ((u128(1) << v.k) - 1);
    const u128 half = u128(1) << (v.k - 1);
    if (rest > half || (rest == half && (i & 1))) ++i;
    if (i > limit) i = limit;
  }
  const auto r = static_cast<std::int64_t>(i);
  return v.neg ? -r : r;
}

// r * (b - a) + a for one channel, r = (-1)^neg * m * 2^-k held exactly: the
// product has at most 48 bits and is exact; the sum is rounded to a 64-bit
// significand, then to an integer.
int blend_channel(const exact_real& r, int a, int b) {
  if (r.m == 0) return a;
  __int128 sum = static_cast<__int128>(r.m) * (b - a);
  if (r.neg) sum = -sum;
  sum += static_cast<__int128>(a) << r.k;  // r.k lies between 8 and 71 here
  const exact_real v{sum < 0, static_cast<u128>(sum < 0 ? -sum : sum), r.k};
  return static_cast<int>(round_half_even(round_significand(v, 64, halves::to_even)) & 0xFF);
}

}  // namespace

bgr_color blend_colors(bgr_color c1, bgr_color c2, int s, int n) {
  if (n == 0) return c1;
  // The ratio as a 6-byte real: the extended quotient cut to 40 bits.
  const exact_real r = round_significand(quotient(std::int64_t(s) - 1, n), 40, halves::away_from_zero);
  const auto u1 = static_cast<std::uint32_t>(c1), u2 = static_cast<std::uint32_t>(c2);
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((u1 >> shift) & 0xFF), b = static_cast<int>((u2 >> shift) & 0xFF);
    result |= static_cast<std::uint32_t>(blend_channel(r, a, b)) << shift;
  }
  return static_cast<bgr_color>(result);
}

std::int64_t round_quotient_times(std::int64_t p, std::int64_t q, std::int64_t c) {
  if (q == 0) return 0;
  return round_half_even(times(quotient(p, q), c));
}

int ramp_step(int depth, int o, int u) {
  if (depth <= o) return 1;
  if (depth > u) return u + 1;
  const std::int64_t transition = std::int64_t(u) - o;
  return static_cast<int>(depth - round_quotient_times(std::int64_t(u) - depth, transition + 1, o));
}

int diffusion_width(int position, int max, int max_edge_width) {
  return static_cast<int>(round_quotient_times(position, max, std::int64_t(max_edge_width) - 1));
}

}  // namespace render
