#include "render/style/blur.h"

#include <algorithm>
#include <cmath>

#include "render/style/blur_kernels.h"
#include "render/style/rows.h"
#include "render/style/style_math.h"

namespace render::style {

namespace {

// Up to this sigma the sampled kernel (at most 33 taps), above it the boxes.
constexpr double kernel_sigma = 16.0 / 3;
constexpr int passes = 3;
// The columns are blurred in strips of this many, each gathered into lines.
constexpr int strip = 64;

// One extended box: weight a on each of the 2r + 1 middle taps, b on the
// two beyond them; (2r + 1) a + 2 b = 2^16.
struct box {
  int r = 0;
  std::uint64_t a = 0, b = 0;
};

// The box of variance s2: r the largest with (2r + 1)^2 <= 12 s2 + 1, and
// the end taps' fraction alpha that makes up the rest of the variance.
box box_of(double s2) {
  box bx;
  bx.r = int(std::floor(0.5 * std::sqrt(12 * s2 + 1) - 0.5));
  const double r = bx.r;
  const double alpha = (2 * r + 1) * (r * (r + 1) - 3 * s2) / (6 * (s2 - (r + 1) * (r + 1)));
  // a even, so that b is whole.
  auto a = std::uint64_t(std::llround(65536.0 / (2 * r + 1 + 2 * alpha) / 2)) * 2;
  while ((2 * r + 1) * double(a) > 65536) a -= 2;
  bx.a = a, bx.b = (65536 - std::uint64_t(2 * bx.r + 1) * a) / 2;
  return bx;
}

struct plan {
  bool boxed = false;
  std::vector<std::uint32_t> kernel;  // the sampled kernel, when not boxed
  box boxes[passes];
  int reach = 0;
};

plan plan_of(double sigma) {
  plan pl;
  if (sigma <= kernel_sigma) {
    pl.kernel = gaussian_kernel(sigma);
    pl.reach = int(pl.kernel.size() / 2);
    return pl;
  }
  pl.boxed = true;
  const box bx = box_of(sigma * sigma / passes);
  for (box& b : pl.boxes) b = bx, pl.reach += bx.r + 1;
  return pl;
}

struct line_scratch {
  std::vector<std::uint16_t> padded;
  std::vector<std::uint32_t> a, b;  // the boxes' levels, 8 bits finer
  std::vector<std::uint64_t> sums;
  std::vector<const std::uint16_t*> taps;
};

// in to out (n levels each; they may be the same), zero beyond both ends.
void blur_line(const std::uint16_t* in, std::uint16_t* out, int n, const plan& pl, line_scratch& s) {
  if (std::all_of(in, in + n, [](std::uint16_t v) { return v == 0; })) {
    std::fill(out, out + n, std::uint16_t(0));
    return;
  }
  const int R = pl.reach, m = n + 2 * R;
  if (!pl.boxed) {
    s.padded.assign(std::size_t(m), 0);
    std::copy(in, in + n, s.padded.begin() + R);
    s.taps.resize(pl.kernel.size());
    for (std::size_t k = 0; k < s.taps.size(); ++k) s.taps[k] = s.padded.data() + k;
    weighted_sum(s.taps.data(), pl.kernel.data(), int(s.taps.size()), std::size_t(n), out);
    return;
  }
  // Between the passes the levels keep 8 more bits, rounded away at the end:
  // so that the faint tails of a small spot are not lost to rounding.
  s.a.assign(std::size_t(m), 0);
  for (int i = 0; i < n; ++i) s.a[std::size_t(R + i)] = std::uint32_t(in[i]) << 8;
  s.b.assign(std::size_t(m), 0);
  s.sums.resize(std::size_t(m) + 1);
  std::uint32_t *cur = s.a.data(), *next = s.b.data();
  int rest = R;  // how far the passes still to come spread the line
  for (const box& bx : pl.boxes) {
    // This pass reads cur over [R - rest, R + n + rest) and writes next
    // where the later passes read it.
    const int from = R - rest, to = R + n + rest;
    rest -= bx.r + 1;
    std::uint64_t* sum = s.sums.data();  // sum[i - from]: cur over [from, i)
    sum[0] = 0;
    for (int i = from; i < to; ++i) sum[i - from + 1] = sum[i - from] + cur[i];
    const auto at = [&](int i) -> std::uint64_t { return i >= from && i < to ? cur[i] : 0; };
    for (int i = R - rest; i < R + n + rest; ++i) {
      const int lo = std::max(i - bx.r, from), hi = std::min(i + bx.r + 1, to);
      const std::uint64_t middle = sum[hi - from] - sum[lo - from];
      const std::uint64_t ends = at(i - bx.r - 1) + at(i + bx.r + 1);
      next[i] = static_cast<std::uint32_t>((bx.a * middle + bx.b * ends + 32768) >> 16);
    }
    std::swap(cur, next);
  }
  for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint16_t>((cur[R + i] + 128) >> 8);
}

line_scratch& scratch() {
  thread_local line_scratch s;
  return s;
}

}  // namespace

std::vector<std::uint32_t> gaussian_kernel(double sigma) {
  const int radius = int(std::ceil(3 * sigma));
  std::vector<double> g(std::size_t(radius) + 1);
  double total = 0;
  for (int k = 0; k <= radius; ++k) {
    g[std::size_t(k)] = det_exp(-double(k) * k / (2 * sigma * sigma));
    total += k == 0 ? g[0] : 2 * g[std::size_t(k)];
  }
  std::vector<std::uint32_t> w(std::size_t(2 * radius + 1));
  std::int64_t sum = 0;
  for (int k = 1; k <= radius; ++k) {
    const auto v = static_cast<std::uint32_t>(g[std::size_t(k)] / total * 65536.0 + 0.5);
    w[std::size_t(radius - k)] = w[std::size_t(radius + k)] = v;
    sum += 2 * std::int64_t(v);
  }
  w[std::size_t(radius)] = static_cast<std::uint32_t>(65536 - sum);  // the rounding left over
  return w;
}

int blur_reach(double sigma) { return sigma > 0 ? plan_of(sigma).reach : 0; }

bool gaussian_blur(std::uint16_t* plane, int width, int height, double sigma, int threads, progress& p) {
  if (!(sigma > 0) || width <= 0 || height <= 0) return true;
  const plan pl = plan_of(sigma);
  const std::size_t W = std::size_t(width), H = std::size_t(height);
  const auto row = [&](int y) {
    std::uint16_t* r = plane + std::size_t(y) * W;
    blur_line(r, r, width, pl, scratch());
  };
  if (!for_each_row(height, threads, p, row)) return false;
  // The columns a strip at a time: gathered into lines (a row's piece of
  // the strip read at once), blurred, put back.
  const auto columns = [&](int k) {
    const std::size_t x0 = std::size_t(k) * strip, count = std::min(W - x0, std::size_t(strip));
    thread_local std::vector<std::uint16_t> lines;
    lines.resize(count * H);
    for (std::size_t y = 0; y < H; ++y) {
      const std::uint16_t* r = plane + y * W + x0;
      for (std::size_t c = 0; c < count; ++c) lines[c * H + y] = r[c];
    }
    for (std::size_t c = 0; c < count; ++c) blur_line(&lines[c * H], &lines[c * H], height, pl, scratch());
    for (std::size_t y = 0; y < H; ++y) {
      std::uint16_t* r = plane + y * W + x0;
      for (std::size_t c = 0; c < count; ++c) r[c] = lines[c * H + y];
    }
  };
  return for_each_row(int((W + strip - 1) / strip), threads, p, columns);
}

}  // namespace render::style
