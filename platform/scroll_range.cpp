/*
 * Keeps a position between two limits: each setter saves the old position, stores the new state
 * and lets moved notify the listeners.
 */
#include "platform/scroll_range.h"

#include <algorithm>

#include "platform/error.h"

namespace platform {

namespace {
const char* const out_of_range = "Scrollbar property out of range";
}

void scroll_range::set_position(int p) {
  const int old = position_;
  position_ = std::clamp(p, min_, max_);
  moved(old);
}

void scroll_range::set_min(int m) {
  // std::clamp in set_position needs min_ <= max_, so crossing limits are refused.
  if (m > max_) throw error(out_of_range);
  const int old = position_;
  min_ = m;
  position_ = std::max(position_, min_);
  moved(old);
}

void scroll_range::set_max(int m) {
  if (m < min_) throw error(out_of_range);
  const int old = position_;
  max_ = m;
  position_ = std::min(position_, max_);
  moved(old);
}

void scroll_range::moved(int old_position) {
  // Runs even when the position stays, since a limit may have changed.
  if (on_view) on_view();
  if (position_ != old_position && on_change) on_change();
}

}  // namespace platform
