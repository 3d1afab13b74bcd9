#include "settings/look_history.h"

#include <gtest/gtest.h>

#include "settings/settings_file.h"

using settings::look;
using settings::look_history;
using settings::step_origin;

namespace {

look with_x(int x) {
  look l;
  l.x = x;
  return l;
}

}  // namespace

TEST(look_history, KeepsItsDepthAndDropsTheRedoBranchOnANewStep) {
  look_history h(100);
  h.reset(with_x(0));
  EXPECT_FALSE(h.can_undo());
  for (int i = 1; i <= 120; ++i) ASSERT_TRUE(h.record(with_x(i)));
  EXPECT_EQ(h.undo_steps(), 100u);
  while (h.can_undo()) h.undo();
  EXPECT_EQ(h.current(), with_x(20));  // the oldest kept
  EXPECT_EQ(h.redo_steps(), 100u);

  h.redo();
  h.redo();
  EXPECT_EQ(h.current(), with_x(22));
  // The look shown again (a click on a checked radio button) is no step and
  // keeps the redo branch; a real change drops it.
  EXPECT_FALSE(h.record(with_x(22)));
  EXPECT_TRUE(h.can_redo());
  EXPECT_TRUE(h.record(with_x(-1)));
  EXPECT_FALSE(h.can_redo());
  EXPECT_EQ(h.undo(), with_x(22));
  EXPECT_EQ(h.redo(), with_x(-1));
  EXPECT_EQ(h.redo(), with_x(-1));  // nothing to redo: stays
}

// Undoing back to a look (the Style dialog's Cancel): the nearest one at or
// before the look shown, no step recorded; none found, nothing changes.
TEST(look_history, UndoToGoesBackToTheNearestEqualLookOrNowhere) {
  look_history h;
  h.reset(with_x(0));
  for (int x : {1, 2, 3, 2, 4}) ASSERT_TRUE(h.record(with_x(x)));
  EXPECT_TRUE(h.undo_to(with_x(2)));
  EXPECT_EQ(h.current(), with_x(2));
  EXPECT_EQ(h.undo_steps(), 4u);  // the later 2, not the earlier
  EXPECT_EQ(h.redo_steps(), 1u);
  EXPECT_TRUE(h.undo_to(with_x(2)));  // the look shown itself
  EXPECT_EQ(h.undo_steps(), 4u);
  EXPECT_FALSE(h.undo_to(with_x(4)));  // only ahead, to redo
  EXPECT_FALSE(h.undo_to(with_x(9)));
  EXPECT_EQ(h.undo_steps(), 4u);
  EXPECT_TRUE(h.undo_to(with_x(0)));
  EXPECT_FALSE(h.can_undo());
}

TEST(look_history, ChangesDuringOneHoldOfOneControlAreOneStep) {
  int bar = 0, other = 0;
  const step_origin held{&bar, 7}, next_hold{&bar, 8}, other_control{&other, 7}, not_held{&bar, 0};
  struct {
    const char* what;
    step_origin second;
    std::size_t steps;
  } cases[] = {
      {"same control, same hold", held, 1},
      {"same control, a new press", next_hold, 2},
      {"another control", other_control, 2},
      {"no hold", not_held, 2},
  };
  for (const auto& c : cases) {
    look_history h;
    h.reset(with_x(0));
    h.record(with_x(1), held);
    h.record(with_x(2), c.second);
    EXPECT_EQ(h.undo_steps(), c.steps) << c.what;
    EXPECT_EQ(h.current(), with_x(2)) << c.what;
  }

  // Dragged back to where the hold began: no step at all; the drag going on
  // from there is one step again.
  look_history h;
  h.reset(with_x(0));
  h.record(with_x(1), held);
  h.record(with_x(0), held);
  EXPECT_FALSE(h.can_undo());
  h.record(with_x(3), held);
  h.record(with_x(4), held);
  EXPECT_EQ(h.undo_steps(), 1u);

  // After an undo, the same hold starts a new step rather than replacing
  // the one it went back to.
  h.undo();
  h.record(with_x(5), held);
  h.record(with_x(6), held);
  EXPECT_EQ(h.undo_steps(), 1u);
  EXPECT_EQ(h.undo(), with_x(0));
}

// Putting a look back runs the bars' rules, from wherever the bars stand:
// the coupled widths end where the look had them, not where giving way to
// each other's old values would leave them.
TEST(look_history, PutBackRestoresTheCoupledWidthsExactly) {
  struct {
    int max, t, o;  // the model before
    int want_max, want_t, want_o;
  } cases[] = {
      {33, 2, 30, 10, 6, 3},   // Tot Width lowered, Outside was in the way
      {5, 4, 0, 33, 20, 12},   // Tot Width raised above the old maxima
      {13, 0, 12, 13, 12, 0},  // the two swap
  };
  for (const auto& c : cases) {
    settings::settings_values v;
    v.model.max_edge_width = c.want_max;
    v.model.bring_bars_in_line();
    v.model.trans.set_position(c.want_t);
    v.model.outside.set_position(c.want_o);
    const look want = settings::look_of(v.model, v.style);

    settings::settings_values m;
    m.model.max_edge_width = c.max;
    m.model.bring_bars_in_line();
    m.model.outside.set_position(0);
    m.model.trans.set_position(c.t);
    m.model.outside.set_position(c.o);
    m.model.inside_bmp.set_checked(true);
    m.style.bevel_style = settings::bevel_style::outer;
    settings::put_look(want, m.model, m.style);
    EXPECT_EQ(settings::look_of(m.model, m.style), want) << c.max << "," << c.t << "," << c.o;
    EXPECT_EQ(m.model.trans.max(), c.want_max - 1);
    EXPECT_TRUE(m.model.inside_plain.checked());
  }
}
