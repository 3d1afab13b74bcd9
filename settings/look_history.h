// The look of a title and the history of its changes, for Undo and Redo.
//
// A look is every value that decides what the picture is made of, apart
// from the text: the colours, the fills (their kinds and picture names), the
// widths, the shadow, the font and the styles. The window's place and size
// and the text are not part of it; the tile sizes are not either, as the
// swatches measure them again from the pictures.
//
// The history holds looks, the oldest first, and the place of the one shown.
// No widget is in it.
#pragma once

#include <cstddef>
#include <deque>

#include <QString>

#include "platform/color.h"
#include "platform/font.h"
#include "settings/effect_model.h"
#include "settings/style_params.h"

namespace settings {

struct look {
  bgr_color background_color = 0, inside_color = 0, outside_color = 0, shadow_color = 0;
  QString inside_bitmap, outside_bitmap;
  bool inside_bitmap_fill = false, outside_bitmap_fill = false;  // the Bitmap radio buttons
  int max_edge_width = 0;
  int trans = 0, outside = 0, diffusion = 0, x = 0, y = 0;
  bool shadowing = false;
  platform::font_spec font;
  style_params style;

  bool operator==(const look&) const = default;
};

// The look that the model and the styles hold.
look look_of(const effect_model& m, const style_params& s);

// Puts a look into the model and the styles through the bars' own rules, so
// that the change handlers run as if the user had set each value: the Tot
// Width bar first (it sets the width bars' maxima), then the two coupled
// widths, which end where the look had them.
void put_look(const look& l, effect_model& m, style_params& s);

// Where a change came from: the control, and the hold of a mouse button or
// a key during which it was made (0: none, the change stands alone).
struct step_origin {
  const void* control = nullptr;
  unsigned hold = 0;

  bool operator==(const step_origin&) const = default;
};

class look_history {
 public:
  // Steps kept by default; older ones are forgotten.
  static constexpr std::size_t default_depth = 100;

  explicit look_history(std::size_t depth = default_depth) : depth_(depth < 1 ? 1 : depth) {}

  // Forgets every step: now is the only look, with nothing to undo or redo.
  void reset(const look& now);

  // Records a change that gave now. A look equal to the one shown records
  // nothing. A change from the same control during the same hold as the
  // step before it (a bar dragged, a spin box held) replaces that step, and
  // one that brings it back to where it started removes it. A new step
  // drops whatever could have been redone. Returns whether the history
  // changed.
  bool record(const look& now, step_origin from = {});

  bool can_undo() const { return at_ > 0; }
  bool can_redo() const { return at_ + 1 < states_.size(); }
  // How many steps can be undone, and redone.
  std::size_t undo_steps() const { return at_; }
  std::size_t redo_steps() const { return states_.empty() ? 0 : states_.size() - 1 - at_; }

  // The look one step back, or forward; the one shown when there is none.
  // Neither records a step.
  const look& undo();
  const look& redo();
  // Undoes back to the nearest look, at or before the one shown, equal to
  // l; false, and nothing changed, when there is none. Records no step.
  bool undo_to(const look& l);

  const look& current() const { return states_[at_]; }

 private:
  std::deque<look> states_{look{}};
  std::size_t at_ = 0;
  std::size_t depth_;
  // The origin of the last step recorded; cleared by undo and redo, so that
  // a change after them never merges into a step it did not make.
  step_origin last_;
};

}  // namespace settings
