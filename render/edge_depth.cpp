#include "render/edge_depth.h"

#include <cmath>

namespace render {

namespace {

// The best squared distance before any background pixel has been met.
constexpr int nothing_found = 9999;

bool is_background(const platform::canvas& source, int x, int y) {
  return source.pixel(x, y) == platform::colors::silver;
}

// The state of one edge_depth call.
class ring_search {
 public:
  ring_search(int x, int y, const platform::canvas& source, int max_edge_width, search_flags& flags)
      : x_(x), y_(y), source_(source), max_edge_width_(max_edge_width), flags_(flags) {}

  void search_rings();
  void search_column();
  int depth() const;

 private:
  int x_, y_;
  const platform::canvas& source_;
  int max_edge_width_;
  search_flags& flags_;
  int best_d2_ = nothing_found;
  int best_dx_ = 0, best_dy_ = 0;
};

// Ring k (L = 2k) starts at (x - k + 1, y - k) and runs clockwise: right
// along the top row, down the right column, left along the bottom row and up
// the left column, ending at the top-left corner; ring k + 1 starts just
// above it. The first hit, in ring k0, lowers the ring limit to 3L/2, so the
// walk ends after ring 3k0/2 (rounded down), or after ring max_edge_width.
void ring_search::search_rings() {
  int px = x_, py = y_ - 1;
  int sx = 1, sy = 0;
  int leg_length = 2, probes_on_leg = 1, leg = 0;
  int ring_limit = 999;
  for (;;) {
    if (is_background(source_, px, py)) {
      const int dx = x_ - px, dy = y_ - py;
      const int d2 = dx * dx + dy * dy;
      if (d2 < best_d2_) {
        flags_.found = true;
        if (best_d2_ == nothing_found) ring_limit = leg_length * 3 / 2;
        best_d2_ = d2;
        best_dx_ = dx;
        best_dy_ = dy;
      }
    }
    if (probes_on_leg == leg_length) {
      probes_on_leg = 0;
      static constexpr int turn_x[4] = {0, -1, 0, 1};
      static constexpr int turn_y[4] = {1, 0, -1, 0};
      sx = turn_x[leg];
      sy = turn_y[leg];
      leg = (leg + 1) % 4;
      if (leg == 0) {
        --px;
        --py;
        leg_length += 2;
      }
    }
    px += sx;
    py += sy;
    ++probes_on_leg;
    if (leg_length > ring_limit || leg_length > 2 * max_edge_width_) break;
  }
}

// The column x + max_edge_width, from y - max_edge_width to y +
// max_edge_width: the pixels within reach of (x, y) that were not within
// reach of (x - 1, y).
void ring_search::search_column() {
  const int px = x_ + max_edge_width_;
  int py = y_ - max_edge_width_;
  do {
    if (is_background(source_, px, py)) {
      const int dy = y_ - py;
      const int d2 = dy * dy;
      if (d2 < best_d2_) {
        flags_.found = true;
        best_d2_ = d2;
        best_dx_ = max_edge_width_;
        best_dy_ = dy;
      }
    }
    ++py;
  } while (py <= y_ + max_edge_width_);
}

// The square root of an integer is never halfway between two integers, so
// rounding to nearest needs no rule for halves.
int ring_search::depth() const {
  const int depth = static_cast<int>(std::lround(std::sqrt(double(best_dx_ * best_dx_ + best_dy_ * best_dy_))));
  if (best_d2_ == nothing_found || depth > max_edge_width_) return max_edge_width_;
  return depth;
}

}  // namespace

int edge_depth(int x, int y, const platform::canvas& source, int max_edge_width, search_flags& flags) {
  ring_search search(x, y, source, max_edge_width, flags);
  if (flags.prev_found)
    search.search_rings();
  else
    search.search_column();
  return search.depth();
}

}  // namespace render
