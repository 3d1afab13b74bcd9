// The main window's Undo and Redo: the look's steps recorded as the user
// changes it, and put back into the model, the controls and the Style
// dialog; and a preset applied as one such step.
#include <QAction>
#include <QSize>

#include "app/effect_row.h"
#include "app/main_window.h"
#include "app/style_dialog.h"
#include "platform/controls.h"
#include "platform/input_hold.h"
#include "platform/ini_file.h"
#include "platform/paint_box.h"

using namespace platform;

void main_window::look_changed(const QObject* control) {
  if (restoring_) return;
  if (history_.record(settings::look_of(model(), settings_.style), {control, current_hold()}))
    update_history_actions();
  show_shadow_in_style_dialog();
  live_render();
}

// A render the user started reads the locked values at every pixel; they
// change only once it is stopped, by Stop or Esc, as the bars do.
void main_window::undo_look() {
  if (controls_locked_ || !history_.can_undo()) return;
  const settings::look l = history_.undo();
  restore_look(l);
}

void main_window::redo_look() {
  if (controls_locked_ || !history_.can_redo()) return;
  const settings::look l = history_.redo();
  restore_look(l);
}

// The values go in through the model's rules, which bring the bars, their
// labels and the radio buttons in line; the handlers they run record
// nothing meanwhile. Then what a change of each would do: the swatches
// painted again, the depths and the source raster made anew (the deepest
// edge or the font may differ), and the Style dialog shown on the values.
void main_window::show_look(const settings::look& l) {
  {
    restoring_ = true;
    struct done_t {
      bool& flag;
      ~done_t() { flag = false; }
    } done{restoring_};
    settings::put_look(l, model(), settings_.style);
    shadowing_box_->setChecked(model().shadowing);
  }
  inside_row_->swatch()->invalidate();
  outside_row_->swatch()->invalidate();
  tot_wid_left();
  take_text();
  if (style_dialog_ && style_dialog_->isVisible()) style_dialog_->show_on(settings_.style);
  show_shadow_in_style_dialog();
}

// A step put back: a render under way is stopped, or started over with
// Live Preview.
void main_window::restore_look(const settings::look& l) {
  show_look(l);
  update_history_actions();
  if (live_preview())
    live_render();
  else
    stop_rendering();
}

void main_window::update_history_actions() {
  undo_action_->setEnabled(!controls_locked_ && history_.can_undo());
  redo_action_->setEnabled(!controls_locked_ && history_.can_redo());
}

// The one step that applies a preset: the look the settings would hold
// with the preset's keys over them, the text, the font and the window kept,
// recorded as one step of the history and shown as Undo shows a step.
void main_window::apply_preset(const settings::preset& p) {
  settings::settings_values after;
  after.window = settings_.window;
  settings::load_settings(platform::ini_text(settings::settings_text(settings_).toUtf8()), after, QSize(1024, 768));
  after.model.bring_bars_in_line();
  settings::apply_preset(p, after);
  settings::look l = settings::look_of(after.model, after.style);
  // The font as the window holds it, not as the file would name it.
  l.font = model().font;
  if (history_.record(l)) update_history_actions();
  restore_look(l);
}
