/*
 * Copies the picture's settings between the model and a plain look, and keeps such looks in a
 * deque with an index at the one shown. record adds a look or folds it into the last step, while
 * undo, undo_to and redo only move the index, so the returned look still has to go through
 * put_look to reach the model. The deque holds at least one look and at_ stays inside it, which
 * lets the methods index without a check.
 */
#include "settings/look_history.h"

namespace settings {

look look_of(const effect_model& m, const style_params& s) {
  look l;
  l.background_color = m.background_color;
  l.inside_color = m.inside_color;
  l.outside_color = m.outside_color;
  l.shadow_color = m.shadow_color;
  l.inside_bitmap = m.inside_bitmap;
  l.outside_bitmap = m.outside_bitmap;
  l.inside_bitmap_fill = m.inside_bmp.checked();
  l.outside_bitmap_fill = m.outside_bmp.checked();
  l.max_edge_width = m.max_edge_width;
  l.trans = m.trans.position();
  l.outside = m.outside.position();
  l.diffusion = m.diffusion.position();
  l.x = m.x.position();
  l.y = m.y.position();
  l.shadowing = m.shadowing;
  l.font = m.font;
  l.style = s;
  return l;
}

void put_look(const look& l, effect_model& m, style_params& s) {
  m.background_color = l.background_color;
  m.inside_color = l.inside_color;
  m.outside_color = l.outside_color;
  m.shadow_color = l.shadow_color;
  m.inside_bitmap = l.inside_bitmap;
  m.outside_bitmap = l.outside_bitmap;
  m.shadowing = l.shadowing;
  m.font = l.font;
  m.tot_wid.set_position(l.max_edge_width - 1);
  // T + O stayed below max_edge_width when the look was taken: Outside
  // may give way as Transition moves, but then fits beside it.
  m.trans.set_position(l.trans);
  m.outside.set_position(l.outside);
  m.diffusion.set_position(l.diffusion);
  m.x.set_position(l.x);
  m.y.set_position(l.y);
  (l.inside_bitmap_fill ? m.inside_bmp : m.inside_plain).set_checked(true);
  (l.outside_bitmap_fill ? m.outside_bmp : m.outside_plain).set_checked(true);
  s = l.style;
}

void look_history::reset(const look& now) {
  states_.assign(1, now);
  at_ = 0;
  last_ = {};
}

bool look_history::record(const look& now, step_origin from) {
  if (now == states_[at_]) return false;
  const bool merge = from.hold != 0 && from == last_ && at_ > 0 && !can_redo();
  last_ = from;
  if (merge) {
    // Dragged back to where the hold began: the step undid itself.
    if (now == states_[at_ - 1]) {
      states_.pop_back();
      --at_;
      // With last_ cleared, a further change in the same hold starts a step of its own instead of
      // overwriting the look that an earlier step left at at_.
      last_ = {};
    } else {
      states_[at_] = now;
    }
    return true;
  }
  states_.erase(states_.begin() + std::ptrdiff_t(at_) + 1, states_.end());
  states_.push_back(now);
  // The starting look takes a place too: a depth of 100 keeps 101 looks, and the 102nd drops the
  // oldest.
  if (states_.size() > depth_ + 1) states_.pop_front();
  at_ = states_.size() - 1;
  return true;
}

const look& look_history::undo() {
  if (can_undo()) --at_;
  last_ = {};
  return states_[at_];
}

bool look_history::undo_to(const look& l) {
  // The test comes before the decrement, so the unsigned index reaches 0 and stops: at_ 2 tries 2,
  // 1, 0.
  for (std::size_t i = at_ + 1; i-- > 0;)
    if (states_[i] == l) {
      at_ = i;
      last_ = {};
      return true;
    }
  return false;
}

const look& look_history::redo() {
  if (can_redo()) ++at_;
  last_ = {};
  return states_[at_];
}

}  // namespace settings
