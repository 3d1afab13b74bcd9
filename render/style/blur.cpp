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
// The sampled kernel's columns in strips of at most this many.
constexpr int column_strip = 256;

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

// in to out (n levels each; they may be the same), zero beyond both ends;
// the boxes.
void boxes_line(const std::uint16_t* in, std::uint16_t* out, int n, const plan& pl, line_scratch& s) {
  const int R = pl.reach, m = n + 2 * R;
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

// The same on the span of the line's levels other than 0 widened by the
// reach, zero beyond it: the passes over a line are sums of the levels
// within each box, so where the levels are 0 up to the reach and beyond,
// the span's passes give every sum the whole line's give inside it, and
// outside it every level is 0.
void blur_line(const std::uint16_t* in, std::uint16_t* out, int n, const plan& pl, line_scratch& s) {
  int first = 0, end = n;
  while (first < n && in[first] == 0) ++first;
  if (first == n) return std::fill(out, out + n, std::uint16_t(0));
  while (in[end - 1] == 0) --end;
  const int lo = std::max(first - pl.reach, 0), hi = std::min(end + pl.reach, n);
  boxes_line(in + lo, out + lo, hi - lo, pl, s);
  std::fill(out, out + lo, std::uint16_t(0));
  std::fill(out + hi, out + n, std::uint16_t(0));
}

line_scratch& scratch() {
  thread_local line_scratch s;
  return s;
}

// Where a row may hold levels other than 0: [lo, hi), none when lo >= hi.
struct span {
  int lo = 0, hi = 0;
};

// The sampled kernel along row r (n levels) in place, on the span of its
// levels other than 0 widened by the reach, where alone the blurred row
// can be other than 0; that span, which it returns, is the row's after.
span kernel_row(std::uint16_t* r, int n, const plan& pl, line_scratch& s) {
  int first = 0, end = n;
  while (first < n && r[first] == 0) ++first;
  if (first == n) return {};
  while (r[end - 1] == 0) --end;
  const int R = pl.reach, lo = std::max(first - R, 0), hi = std::min(end + R, n);
  // padded[j]: the level at lo - R + j, zero beyond the row.
  s.padded.assign(std::size_t(hi - lo + 2 * R), 0);
  std::copy(r + first, r + end, s.padded.begin() + (first - lo + R));
  s.taps.resize(pl.kernel.size());
  for (std::size_t k = 0; k < s.taps.size(); ++k) s.taps[k] = s.padded.data() + k;
  weighted_sum(s.taps.data(), pl.kernel.data(), int(s.taps.size()), std::size_t(hi - lo), r + lo);
  return {lo, hi};
}

// The sampled kernel down the columns x0..x1 of the plane, row by row: the
// output row y is the weighted sum of the rows y - R .. y + R over the
// strip, those above y taken from a ring of their levels as they were
// (their places in the plane are written over by then), those below from
// the plane; a row of zeros beyond the plane's top and bottom, and for a
// row with no level in the strip. Each output row is summed only over the
// union of its taps' spans, outside which it is 0, as its own levels there
// are. The sums are the same integers as a column's blurred alone.
void kernel_columns(std::uint16_t* plane, int width, int height, int x0, int x1, const plan& pl,
                    const std::vector<span>& spans) {
  const int R = pl.reach, taps = 2 * R + 1, n = x1 - x0;
  const std::size_t W = std::size_t(width);
  thread_local std::vector<std::uint16_t> ring;
  thread_local std::vector<std::uint16_t> zeros;
  thread_local std::vector<const std::uint16_t*> in;
  ring.resize(std::size_t(R + 1) * std::size_t(n));
  zeros.assign(std::size_t(n), 0);
  in.resize(std::size_t(taps));
  const auto in_strip = [&](int y) {
    const span& sp = spans[std::size_t(y)];
    return std::max(sp.lo, x0) < std::min(sp.hi, x1);
  };
  for (int y = 0; y < height; ++y) {
    // The row's levels into its ring slot before they are written over.
    if (in_strip(y))
      std::copy_n(plane + std::size_t(y) * W + std::size_t(x0), n, &ring[std::size_t(y % (R + 1)) * std::size_t(n)]);
    int lo = x1, hi = x0;
    for (int k = std::max(y - R, 0); k <= std::min(y + R, height - 1); ++k) {
      const span& sp = spans[std::size_t(k)];
      if (sp.lo < sp.hi) lo = std::min(lo, sp.lo), hi = std::max(hi, sp.hi);
    }
    lo = std::max(lo, x0), hi = std::min(hi, x1);
    if (lo >= hi) continue;  // no tap holds a level here: the row stays 0
    const std::size_t off = std::size_t(lo - x0);
    for (int k = 0; k < taps; ++k) {
      const int t = y - R + k;
      const std::uint16_t* row = zeros.data();
      if (t >= 0 && t < height && in_strip(t))
        row = t <= y ? &ring[std::size_t(t % (R + 1)) * std::size_t(n)] : plane + std::size_t(t) * W + std::size_t(x0);
      in[std::size_t(k)] = row + off;
    }
    weighted_sum(in.data(), pl.kernel.data(), taps, std::size_t(hi - lo), plane + std::size_t(y) * W + std::size_t(lo));
  }
}

// The sampled kernel: the rows, each on the span of its levels, then the
// columns in strips.
bool kernel_blur(std::uint16_t* plane, int width, int height, const plan& pl, int threads, progress& p) {
  std::vector<span> spans(static_cast<std::size_t>(height));
  const auto row = [&](int y) {
    spans[std::size_t(y)] = kernel_row(plane + std::size_t(y) * std::size_t(width), width, pl, scratch());
  };
  if (!for_each_row(height, threads, p, row)) return false;
  // Strips narrow enough that the rows a sum reads stay in the first
  // cache, and enough of them for every thread.
  const int wanted = threads > 1 ? width / (4 * threads) : column_strip;
  const int strip_width = std::clamp(wanted / 16 * 16, 64, column_strip);
  const int strips = (width + strip_width - 1) / strip_width;
  const auto columns = [&](int k) {
    const int x0 = k * strip_width;
    kernel_columns(plane, width, height, x0, std::min(width, x0 + strip_width), pl, spans);
  };
  return for_each_row(strips, threads, p, columns);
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
  if (!pl.boxed) return kernel_blur(plane, width, height, pl, threads, p);
  const std::size_t W = std::size_t(width), H = std::size_t(height);
  const auto row = [&](int y) {
    std::uint16_t* r = plane + std::size_t(y) * W;
    blur_line(r, r, width, pl, scratch());
  };
  if (!for_each_row(height, threads, p, row)) return false;
  // The columns a strip at a time (the boxes): gathered into lines (a row's
  // piece of the strip read at once), blurred, put back. The lines lie an
  // odd number of cache lines apart: a power of two apart, as a plane of
  // 2048 rows puts them, the strip's every level of a row falls in the same
  // set of the first cache, which holds only a few of them.
  const std::size_t stride = (H + 63) / 64 * 64 + 32;
  const auto columns = [&](int k) {
    const std::size_t x0 = std::size_t(k) * strip, count = std::min(W - x0, std::size_t(strip));
    thread_local std::vector<std::uint16_t> lines;
    lines.resize(count * stride);
    for (std::size_t y = 0; y < H; ++y) {
      const std::uint16_t* r = plane + y * W + x0;
      for (std::size_t c = 0; c < count; ++c) lines[c * stride + y] = r[c];
    }
    for (std::size_t c = 0; c < count; ++c)
      blur_line(&lines[c * stride], &lines[c * stride], height, pl, scratch());
    for (std::size_t y = 0; y < H; ++y) {
      std::uint16_t* r = plane + y * W + x0;
      for (std::size_t c = 0; c < count; ++c) r[c] = lines[c * stride + y];
    }
  };
  return for_each_row(int((W + strip - 1) / strip), threads, p, columns);
}

}  // namespace render::style
