// The main window's side of the Style dialog: made when first asked for,
// placed beside the window, its values taken as steps of the look, its
// Cancel undoing them, and the shadow it shares with the window.
#include <QScreen>

#include "app/dialog_placement.h"
#include "app/main_window.h"
#include "app/render_controller.h"
#include "app/style_dialog.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/paint_box.h"
#include "render/text_block.h"

using namespace platform;

// One dialog, made when first asked for; asked again while it is open, it
// comes to the front on the values it has.
void main_window::show_style_dialog() {
  if (!style_dialog_) {
    style_dialog_ = new style_dialog(this);
    // Its sliders and lists are effect settings too: Ctrl+Z there is the
    // look's (its number fields keep their own, as the text box does).
    style_dialog_->addActions({undo_action_, redo_action_, index_action_});
    connect(style_dialog_, &style_dialog::style_changed, this,
            [this](const settings::style_params& p) { run_guarded([this, &p] { take_style(p); }); });
    connect(style_dialog_, &style_dialog::cancelled, this,
            [this](const settings::style_params& p, const shadow_state& sh) {
              run_guarded([&] { cancel_style(p, sh.on, sh.colour); });
            });
    // The dialog's shadow is the window's: its switch is Enable, its
    // colour the one the shadow's button chooses.
    connect(style_dialog_, &style_dialog::shadow_switched, this, [this](bool on) { shadowing_box_->setChecked(on); });
    connect(style_dialog_, &style_dialog::shadow_colour_asked, this, guarded([this] { choose_shadow_colour(); }));
    connect(style_dialog_, &QDialog::finished, this, [this] { keep_style_dialog_place(); });
  }
  if (style_dialog_->isVisible()) {
    style_dialog_->raise();
    style_dialog_->activateWindow();
    return;
  }
  place_style_dialog();
  style_dialog_->open_on(settings_.style, {model().shadowing, model().shadow_color, model().x.position(),
                                           model().y.position()});
}

// Beside the main window, or where the user last moved it.
void main_window::place_style_dialog() {
  const QScreen* s = screen();
  const QRect avail = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  const QSize size = style_dialog_->frameGeometry().size().expandedTo(style_dialog_->sizeHint());
  const QPoint at = settings_.style_dialog.moved
                        ? kept_on_screen({settings_.style_dialog.left, settings_.style_dialog.top}, size, avail)
                        : place_beside(frameGeometry(), size, avail);
  style_dialog_->move(at);
  style_dialog_placed_ = at;
}

// A dialog the user moved is shown there the next time, also after a
// restart ([Window] Style Dialog X and Y).
void main_window::keep_style_dialog_place() {
  if (!style_dialog_ || style_dialog_->pos() == style_dialog_placed_) return;
  settings_.style_dialog = {true, style_dialog_->pos().x(), style_dialog_->pos().y()};
  style_dialog_placed_ = style_dialog_->pos();
}

// New style values from the dialog. Without Live Preview, a render under
// way would mix the old values and the new: it is stopped.
void main_window::take_style(const settings::style_params& p) {
  if (p == settings_.style) return;
  // The layout keys move the letters of the source strip too.
  const bool moves_letters = render::layout_of(p) != render::layout_of(settings_.style);
  settings_.style = p;
  if (moves_letters) {
    render_->cache().invalidate();
    source_strip_->invalidate();
  }
  look_changed(style_dialog_);
  if (!live_preview()) stop_rendering();
}

// Cancel puts back the values the dialog opened on as if its changes had
// not been made: the steps they recorded are undone, and none is recorded.
// Only when the window changed meanwhile (the look of then is not among
// the steps) is the put-back recorded as a step of its own.
void main_window::cancel_style(const settings::style_params& p, bool shadowing, platform::bgr_color shadow_color) {
  settings::look back = settings::look_of(model(), p);
  back.shadowing = shadowing;
  back.shadow_color = shadow_color;
  if (back == settings::look_of(model(), settings_.style)) return;
  if (!controls_locked_ && history_.undo_to(back)) {
    restore_look(back);
    return;
  }
  show_look(back);
  look_changed(style_dialog_);
  if (!live_preview()) stop_rendering();
}

void main_window::show_shadow_in_style_dialog() {
  if (style_dialog_ && style_dialog_->isVisible())
    style_dialog_->show_shadow({model().shadowing, model().shadow_color, model().x.position(), model().y.position()});
}
