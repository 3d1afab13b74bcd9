// The distance from every pixel of a source raster to its nearest background
// pixel, computed once for a whole raster, as the edge depth search would
// find it pixel by pixel.
//
// Background is exactly silver 0xC0C0C0; points outside the raster are never
// background. Distances are Euclidean, between pixel positions. The map keeps
// one byte per raster pixel:
//   bits 0-5: the edge depth, round(distance) capped at reach (0 for a
//             background pixel; reach where no background exists at all);
//   bit 6:    a background pixel lies in the same column within reach rows;
//   bit 7:    a background pixel lies in the square of side 2 * reach + 1
//             centred on the pixel (within reach in the larger coordinate
//             difference).
//
// Why this is exact: a depth needs the squared distance d2 only while
// round(sqrt(d2)) < reach, that is d2 <= reach^2 - reach; a vertical run
// longer than reach can therefore be cut to reach + 1, and the horizontal
// pass is the lower envelope of parabolas (x - i)^2 + h(i)^2 over the cut
// vertical distances h (Meijster, Roerdink and Hesselink's separable
// transform, in integers, so every row gives exact squared distances).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/canvas.h"

namespace render {

class depth_map {
 public:
  // The largest reach a map can hold: depths up to it fit six bits, and a
  // cut vertical run (reach + 1) as well.
  static constexpr int max_reach = 62;

  // Builds the map of the raster as it is now. reach must be 1..max_reach.
  // Memory: one byte per raster pixel, kept for the next build, and a few
  // rows of scratch for each thread. The map is the same for any number of
  // threads: a band of rows starts its vertical runs reach + 2 rows early,
  // beyond which no run reaches.
  void build(const platform::canvas& source, int reach, int threads = 1);

  int width() const { return width_; }
  int height() const { return height_; }
  int reach() const { return reach_; }

  // (x, y) must lie in the raster.
  int depth(int x, int y) const { return cell(x, y) & depth_mask; }
  bool background_in_column(int x, int y) const { return cell(x, y) & column_bit; }
  bool background_in_square(int x, int y) const { return cell(x, y) & square_bit; }

 private:
  static constexpr std::uint8_t depth_mask = 0x3F;
  static constexpr std::uint8_t column_bit = 0x40;
  static constexpr std::uint8_t square_bit = 0x80;

  std::uint8_t cell(int x, int y) const {
    return cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  }
  // Scratch of one row, one for each thread.
  struct row_scratch {
    std::vector<std::uint8_t> run;
    std::vector<int> heights, near, apex, start;
  };
  void build_rows(const platform::canvas& source, int first_row, int end_row, row_scratch& s);
  void finish_row(std::uint8_t* row, row_scratch& s) const;

  std::vector<std::uint8_t> cells_;
  int width_ = 0, height_ = 0, reach_ = 0;
  std::vector<row_scratch> scratch_;
  std::vector<std::uint8_t> rounded_root_;  // round(sqrt(d2)) for d2 <= limit_
  int limit_ = 0;                           // reach^2 - reach
};

}  // namespace render
