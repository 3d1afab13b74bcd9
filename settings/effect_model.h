// The model of the effect controls: every value that decides what a render
// produces, with the rules that tie the width bars together. No widget is
// in it.
//
// The window's controls show these values (a scroll bar widget over each
// scroll_range, a radio button over each radio_state); the headless renderer
// uses them bare. So the window and the headless renderer apply one set of
// rules: ranges that clamp, change handlers that run on a real change, the
// coupling of the transition and outside widths, and the start-up steps that
// bring the bars in line with max_edge_width.
#pragma once

#include <functional>

#include <QString>

#include "platform/color.h"
#include "platform/font.h"
#include "platform/radio_state.h"
#include "platform/scroll_range.h"

namespace settings {

using platform::bgr_color;

// The five value labels, each mirroring its bar.
enum class value_label { tot_wid, trans, outside, x, y };

class effect_model {
 public:
  effect_model();
  effect_model(const effect_model&) = delete;
  effect_model& operator=(const effect_model&) = delete;

  // Values chosen through dialogs, and the deepest edge depth.
  bgr_color background_color = 0;
  bgr_color inside_color = 0;
  bgr_color outside_color = 0;
  bgr_color shadow_color = 0;
  QString inside_bitmap;
  QString outside_bitmap;
  int inside_tile_width = 0, inside_tile_height = 0;
  int outside_tile_width = 0, outside_tile_height = 0;
  int max_edge_width = 0;

  // Values edited on the window, with their layout ranges and positions.
  platform::scroll_range tot_wid{4, 32, 4, 2, 4};
  platform::scroll_range trans{0, 999, 0, 1, 4};
  platform::scroll_range outside{0, 999, 0, 1, 4};
  platform::scroll_range diffusion{0, 12, 1, 1, 3};
  platform::scroll_range x{1, 20, 1, 1, 2};
  platform::scroll_range y{1, 20, 1, 1, 2};
  platform::radio_state inside_plain, inside_bmp;
  platform::radio_state outside_plain, outside_bmp;
  bool shadowing = false;

  // The text font (the font dialog's), as laid out.
  platform::font_spec font;

  // Shows a bar's position in its value label.
  std::function<void(value_label, int)> show_value;


  // The start-up steps after the settings are loaded: the Tot Width bar from
  // max_edge_width, the width bars' maxima lowered to it, and every value
  // label showing its bar. A max_edge_width below 1 is refused by the bars
  // ("Scrollbar property out of range") before the labels are set.
  void bring_bars_in_line();

 private:
  // The bars' change rules; they run from the bars' on_change.
  void tot_wid_changed();
  void trans_changed();
  void outside_changed();

  void show(value_label which, int v) {
    if (show_value) show_value(which, v);
  }
};

}  // namespace settings
