// The value of a scroll bar: a position held inside a range.
//
// - A position set outside the range goes to the nearer end.
// - on_change runs only when the position really changes, synchronously,
//   whether the user or the program moved it; also when lowering the maximum
//   (or raising the minimum) moves the position.
// - A maximum below the minimum (or a minimum above the maximum) is refused
//   with the error "Scrollbar property out of range" and changes nothing.
//
// The window's scroll bars show one of these; the headless renderer uses it
// bare, so that both apply the same rules.
#pragma once

#include <functional>

namespace platform {

class scroll_range {
 public:
  scroll_range(int min, int max, int position, int small_step = 1, int large_step = 1)
      : min_(min), max_(max), position_(position), small_step_(small_step), large_step_(large_step) {}

  int min() const { return min_; }
  int max() const { return max_; }
  int position() const { return position_; }
  int small_step() const { return small_step_; }
  int large_step() const { return large_step_; }

  void set_position(int p);
  void set_min(int m);
  void set_max(int m);

  // The program's change handler.
  std::function<void()> on_change;
  // Whoever shows the range (a scroll bar widget); runs before on_change.
  std::function<void()> on_view;

 private:
  void moved(int old_position);

  int min_, max_, position_;
  int small_step_, large_step_;
};

}  // namespace platform
