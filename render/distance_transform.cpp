#include "render/distance_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/bands.h"

namespace render {

using platform::band;
using platform::bands_of;
using platform::run_bands;

namespace {

// floor(n / d) for d > 0.
std::int64_t floor_div(std::int64_t n, std::int64_t d) {
  const std::int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

}  // namespace

void depth_map::build(const platform::canvas& source, int reach, int threads) {
  width_ = source.width();
  height_ = source.height();
  reach_ = std::clamp(reach, 1, max_reach);
  const std::size_t w = static_cast<std::size_t>(width_);
  cells_.resize(w * static_cast<std::size_t>(height_));

  // Squared distances up to reach^2 - reach are the ones that round below
  // reach; the same rounding as the search's.
  limit_ = reach_ * reach_ - reach_;
  rounded_root_.resize(static_cast<std::size_t>(limit_) + 1);
  for (int d2 = 0; d2 <= limit_; ++d2)
    rounded_root_[d2] = static_cast<std::uint8_t>(std::lround(std::sqrt(double(d2))));

  const std::vector<band> bands = bands_of(height_, threads);
  scratch_.resize(std::max(scratch_.size(), bands.size()));
  run_bands(bands, [&](const band& b) { build_rows(source, b.first_row, b.end_row, scratch_[b.index]); });
}

// The vertical distance to the nearest background pixel of the column, cut
// at reach + 1: first looking up (rows above), then down. A run is cut at
// reach + 1, so it is whole after reach + 2 rows however it starts.
void depth_map::build_rows(const platform::canvas& source, int first_row, int end_row, row_scratch& s) {
  const std::size_t w = static_cast<std::size_t>(width_);
  s.near.resize(w);
  s.apex.resize(w);
  s.start.resize(w);
  s.heights.resize(w);
  const std::uint8_t cut = static_cast<std::uint8_t>(reach_ + 1);
  const int lead = reach_ + 2;
  const std::uint32_t silver = platform::to_raw(platform::colors::silver);
  s.run.assign(w, cut);
  for (int y = std::max(0, first_row - lead); y < end_row; ++y) {
    const std::uint32_t* src = source.row(y);
    std::uint8_t* out = cells_.data() + static_cast<std::size_t>(y) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint8_t r = src[x] == silver ? 0 : std::min<std::uint8_t>(s.run[x] + 1, cut);
      s.run[x] = r;
      if (y >= first_row) out[x] = r;
    }
  }
  s.run.assign(w, cut);
  for (int y = std::min(height_, end_row + lead) - 1; y >= first_row; --y) {
    const std::uint32_t* src = source.row(y);
    std::uint8_t* out = cells_.data() + static_cast<std::size_t>(y) * w;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint8_t r = src[x] == silver ? 0 : std::min<std::uint8_t>(s.run[x] + 1, cut);
      s.run[x] = r;
      if (y < end_row) out[x] = std::min(out[x], r);
    }
    if (y < end_row) finish_row(out, s);
  }
}

// Turns one row of cut vertical distances h into packed cells: the squared
// distance is min over i of (x - i)^2 + h(i)^2, the lower envelope of one
// parabola per column. apex[0..q] are the columns whose parabolas form the
// envelope, start[k] the first x where parabola k is the lowest.
void depth_map::finish_row(std::uint8_t* row, row_scratch& s) const {
  const int n = width_, r = reach_;
  std::vector<int>& heights = s.heights;
  std::vector<int>& near = s.near;
  std::vector<int>& apex = s.apex;
  std::vector<int>& start = s.start;
  int last = -(r + 2);  // the nearest column to the left with background within reach rows
  for (int x = 0; x < n; ++x) {
    heights[x] = row[x];
    if (row[x] <= r) last = x;
    near[x] = x - last;
  }
  const auto value = [&heights](int x, int i) {
    const std::int64_t dx = x - i, h = heights[i];
    return dx * dx + h * h;
  };
  // The last x at which the parabola of column i is still no higher than
  // that of column u > i.
  const auto separation = [&heights](int i, int u) {
    const std::int64_t hi = heights[i], hu = heights[u];
    return floor_div(std::int64_t(u) * u - std::int64_t(i) * i + hu * hu - hi * hi, 2 * std::int64_t(u - i));
  };

  int q = 0;
  apex[0] = 0;
  start[0] = 0;
  for (int u = 1; u < n; ++u) {
    while (q >= 0 && value(start[q], apex[q]) > value(start[q], u)) --q;
    if (q < 0) {
      q = 0;
      apex[0] = u;
    } else {
      const std::int64_t w = 1 + separation(apex[q], u);
      if (w < n) {
        ++q;
        apex[q] = u;
        start[q] = static_cast<int>(w);
      }
    }
  }

  int next = n + r + 1;  // the nearest such column to the right
  for (int u = n - 1; u >= 0; --u) {
    const std::int64_t d2 = value(u, apex[q]);
    if (u == start[q]) --q;
    const bool column = heights[u] <= r;
    if (column) next = u;
    const int depth = d2 <= limit_ ? rounded_root_[static_cast<std::size_t>(d2)] : r;
    const bool square = std::min(near[u], next - u) <= r;
    row[u] = static_cast<std::uint8_t>(depth | (column ? column_bit : 0) | (square ? square_bit : 0));
  }
}

}  // namespace render
