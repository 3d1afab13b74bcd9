// The blur against the true Gaussian: the edge of a half-plane blurred is
// an erf, a pixel blurred is the Gaussian's bell with its whole mass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/progress.h"
#include "render/style/blur.h"
#include "render/style/kernels.h"

namespace {

using render::style::blur_reach;
using render::style::gaussian_blur;
using render::style::gaussian_kernel;

std::vector<std::uint16_t> blurred(std::vector<std::uint16_t> plane, int width, int height, double sigma,
                                   int threads = 1) {
  render::no_progress p;
  EXPECT_TRUE(gaussian_blur(plane.data(), width, height, sigma, threads, p));
  return plane;
}

TEST(Blur, AHalfPlanesEdgeIsTheErfOfTheTrueGaussian) {
  // Full to the left of x = e (tall and wide enough that the middle row
  // sees no other edge): at the pixel centre x + 1/2 the level is
  // Phi((e - x - 1/2) / sigma). The sampled kernel (sigma <= 16/3) within
  // 0.3 % of the step for sigma 2 and more; the boxes within 1 %.
  struct blur_case {
    double sigma, tolerance;
  };
  const blur_case cases[] = {{2, 0.003}, {5, 0.003}, {5.5, 0.01}, {12.5, 0.01}, {60, 0.01}};
  for (const blur_case& c : cases) {
    SCOPED_TRACE(c.sigma);
    const int reach = blur_reach(c.sigma), e = 2 * reach + 5, width = 2 * e, height = 2 * reach + 3;
    std::vector<std::uint16_t> plane(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < e; ++x) plane[std::size_t(y) * width + x] = 65535;
    const auto out = blurred(plane, width, height, c.sigma);
    const std::uint16_t* middle = out.data() + std::size_t(height / 2) * width;
    double worst = 0;
    for (int x = e - reach - 1; x <= e + reach; ++x) {
      const double t = (e - (x + 0.5)) / c.sigma;
      const double expected = 0.5 * std::erfc(-t / std::sqrt(2.0));
      worst = std::max(worst, std::fabs(middle[x] / 65535.0 - expected));
    }
    EXPECT_LE(worst, c.tolerance);
    // Far from the edge, a constant stays itself exactly.
    EXPECT_EQ(middle[e - reach - 1], 65535);
    EXPECT_EQ(middle[e + reach], 0);
  }
}

TEST(Blur, APixelSpreadsToTheBellWithItsWholeMass) {
  // One full pixel: 65535 spread as 65535 / (2 pi sigma^2) exp(-r^2 / 2
  // sigma^2), the boxes within 6.3 % of the peak a side (13 % both ways)
  // and a level of rounding, its mass kept to within 1 %, and mirrored left
  // to right and top to bottom.
  for (double sigma : {4.0, 9.0, 14.0}) {
    SCOPED_TRACE(sigma);
    const int r = blur_reach(sigma), n = 2 * r + 1;
    std::vector<std::uint16_t> plane(std::size_t(n) * n);
    plane[std::size_t(r) * n + r] = 65535;
    const auto out = blurred(plane, n, n, sigma);
    const double peak = 65535 / (2 * M_PI * sigma * sigma);
    double mass = 0, worst = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const double v = out[std::size_t(y) * n + x], d2 = double(x - r) * (x - r) + double(y - r) * (y - r);
        mass += v;
        worst = std::max(worst, std::fabs(v - peak * std::exp(-d2 / (2 * sigma * sigma))));
        EXPECT_EQ(v, out[std::size_t(y) * n + (n - 1 - x)]);
        EXPECT_EQ(v, out[std::size_t(n - 1 - y) * n + x]);
      }
    EXPECT_LE(worst, 0.13 * peak + 1);
    EXPECT_NEAR(mass, 65535, 0.01 * 65535);
  }
}

TEST(Blur, TheSampledKernelIsItsWeightedSumsAlongRowsThenColumns) {
  // By hand: each pass sums w[k] times the level k - R away, zero beyond
  // the plane, and rounds (s + 2^15) >> 16. Blots of levels amid wide
  // empty stretches (rows and columns with none, one touching the plane's
  // edge), at widths that are no multiple of the lanes or strips, and a
  // plane shorter than the kernel.
  struct plane_case {
    int width, height;
    double sigma;
  };
  // sigma 0.5: a middle weight of 2^15 or more, which the kernels take
  // apart.
  const plane_case cases[] = {{301, 120, 4}, {77, 9, 5.3}, {530, 64, 1.5}, {20, 300, 2.5}, {45, 30, 0.5}};
  for (const plane_case& c : cases) {
    SCOPED_TRACE(c.width);
    const int w = c.width, h = c.height;
    std::vector<std::uint16_t> plane(std::size_t(w) * h);
    std::uint32_t seed = 777;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245 + 12345;
        const bool blot = (x < w / 5 && y > h / 3) || (x > w / 2 && x < w / 2 + 9 && y < h / 4) || x == w - 1;
        if (blot && (seed >> 16) % 3 != 0) plane[std::size_t(y) * w + x] = std::uint16_t(seed & 0xFFFF);
      }
    const std::vector<std::uint32_t> k = gaussian_kernel(c.sigma);
    const int R = int(k.size() / 2);
    const auto pass = [&](const std::vector<std::uint16_t>& in, bool rows) {
      std::vector<std::uint16_t> out(in.size());
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          std::uint64_t s = 0;
          for (int j = -R; j <= R; ++j) {
            const int u = rows ? x + j : x, v = rows ? y : y + j;
            if (u >= 0 && u < w && v >= 0 && v < h) s += k[std::size_t(j + R)] * std::uint64_t(in[std::size_t(v) * w + u]);
          }
          out[std::size_t(y) * w + x] = std::uint16_t((s + 32768) >> 16);
        }
      return out;
    };
    const auto expected = pass(pass(plane, true), false);
    for (int threads : {1, 3}) EXPECT_EQ(blurred(plane, w, h, c.sigma, threads), expected) << threads;
    // The kernels built for any processor, as one without AVX2 runs them.
    render::style::use_plain_kernels(true);
    EXPECT_EQ(blurred(plane, w, h, c.sigma), expected) << "any processor";
    render::style::use_plain_kernels(false);
  }
}

TEST(Blur, SameBytesOnAnyNumberOfThreads) {
  // An asymmetric pattern, wider than a strip of columns, by both methods.
  const int width = 150, height = 97;
  std::vector<std::uint16_t> plane(std::size_t(width) * height);
  std::uint32_t seed = 12345;
  for (auto& v : plane) {
    seed = seed * 1103515245 + 12345;
    v = (seed >> 16) % 5 == 0 ? std::uint16_t(seed & 0xFFFF) : 0;
  }
  for (double sigma : {3.0, 17.5}) {
    SCOPED_TRACE(sigma);
    const auto one = blurred(plane, width, height, sigma, 1);
    for (int threads : {2, 3, 8}) EXPECT_EQ(blurred(plane, width, height, sigma, threads), one) << threads;
  }
}

}  // namespace
