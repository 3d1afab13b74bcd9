// The main window's lifecycle, its render switch and its effect controls.
#include "app/main_window.h"

#include "app/effect_row.h"
#include "app/presets_menu.h"
#include "app/render_controller.h"
#include "app/render_log.h"

#include "app/style_dialog.h"
#include "app/title_dialog.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <tuple>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/data_files.h"
#include "platform/error.h"
#include "platform/input_hold.h"
#include "platform/message_box.h"
#include "platform/paint_box.h"
#include "render/model_inputs.h"
#include "render/text_block.h"

using namespace platform;

main_window::main_window() {
  watch_input_holds();
  create_layout();
  create_menu();
  connect_controls();
  set_tab_order();
}

main_window::~main_window() {
  // The components outlive this part of the window by a little: their last
  // events (focus leaving as the window goes) must not reach its handlers.
  on_show = nullptr;
  on_resize = nullptr;
  on_close_query = nullptr;
  on_close = nullptr;
  on_deactivate = nullptr;
  on_window_state = nullptr;
  if (auto* app = application::instance()) app->on_deactivate = nullptr;
  for (effect_row* row : {inside_row_, outside_row_}) row->swatch()->on_paint = nullptr;
  delete render_;
  settings_.model.show_value = nullptr;
  for (radio_state* r : {&model().inside_plain, &model().inside_bmp, &model().outside_plain, &model().outside_bmp})
    r->on_click = nullptr;
  QObject::disconnect(this, nullptr, nullptr, nullptr);
  for (QObject* o : findChildren<QObject*>()) QObject::disconnect(o, nullptr, this, nullptr);
}

void main_window::connect_controls() {
  connect_window_events();
  connect_effect_controls();
  connect_text();
  connect_menu();
}

void main_window::connect_window_events() {
  on_show = [this] { load_settings_file(); };
  on_resize = [this] {
    dock();
    resize_strips();
    dock();
    live_render();
  };
  on_close_query = [this](bool& can_close) { ask_to_close(can_close); };
  on_close = [this] { return save_settings_on_close(); };
  // Another window of the program, or another program, taking the focus,
  // and a maximise or restore, all stop a render.
  // The Style dialog taking the focus leaves a render going: its changes
  // are what a live render shows.
  on_deactivate = [this] {
    if (!style_dialog_ || QApplication::activeWindow() != style_dialog_) stop_rendering();
  };
  on_window_state = [this] { stop_rendering(); };
  if (auto* app = application::instance()) app->on_deactivate = [this] { stop_rendering(); };
}

void main_window::connect_effect_controls() {
  inside_row_->swatch()->on_paint = [this](paint_box&) { paint_swatch(true); };
  outside_row_->swatch()->on_paint = [this](paint_box&) { paint_swatch(false); };

  connect(render_button_, &QPushButton::clicked, this, guarded([this] { render_->toggle(); }));
  connect(font_button_, &QPushButton::clicked, this, guarded([this] { choose_font(); }));
  connect(inside_row_->select_button(), &QPushButton::clicked, this,
          guarded([this] { choose_fill(*inside_row_, true); }));
  connect(outside_row_->select_button(), &QPushButton::clicked, this,
          guarded([this] { choose_fill(*outside_row_, false); }));
  connect(background_button_, &QPushButton::clicked, this, guarded([this] { choose_background(); }));
  connect(shadow_button_, &QPushButton::clicked, this, guarded([this] { choose_shadow_colour(); }));
  connect(shadowing_box_, &QCheckBox::toggled, this, [this](bool on) {
    model().shadowing = on;
    run_guarded([this] { look_changed(shadowing_box_); });
  });
  // A bar moved by the coupling rules is part of the move that caused it:
  // one step, recorded once every bar shows where the rules put it.
  for (scroll_bar* bar : {tot_wid_bar_, trans_bar_, outside_bar_, diffusion_bar_, x_bar_, y_bar_})
    connect(bar, &scroll_bar::user_moved, this, guarded([this, bar] { look_changed(bar); }));

  for (auto [row, plain, bitmap] : {std::tuple{inside_row_, &model().inside_plain, &model().inside_bmp},
                                    std::tuple{outside_row_, &model().outside_plain, &model().outside_bmp}}) {
    plain->on_click = [this, row] { row->swatch()->invalidate(); look_changed(row->plain_button()); };
    bitmap->on_click = [this, row] { row->swatch()->invalidate(); look_changed(row->bitmap_button()); };
  }
  model().show_value = [this](settings::value_label which, int v) { show_value(which, v); };
  tot_wid_bar_->on_exit = [this] { tot_wid_left(); };
}

void main_window::connect_text() {
  // Enter takes the text; Shift+Enter opens the title's lines.
  text_edit_->on_key_down = [this](QKeyEvent* e) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return;
    if (e->modifiers() & Qt::ShiftModifier) {
      edit_title_lines();
      return;
    }
    take_text();
    live_render();
  };
  connect(multiline_button_, &QPushButton::clicked, this, guarded([this] { edit_title_lines(); }));
  // Typing renders once it pauses; the timer starts over at every change.
  connect(text_edit_, &QLineEdit::textEdited, this, [this] {
    log_render_event("key");
    if (live_preview()) typing_timer_->start();
  });
  connect(typing_timer_, &QTimer::timeout, this, guarded([this] { live_render(); }));
  connect(render_, &render_controller::title_cut, too_wide_note_, &QWidget::setVisible);
}

void main_window::connect_menu() {
  connect(save_as_action_, &QAction::triggered, this, guarded([this] { save_picture(); }));
  connect(copy_action_, &QAction::triggered, this, guarded([this] { copy_picture(); }));
  connect(exit_action_, &QAction::triggered, this, guarded([this] { close(); }));
  connect(style_action_, &QAction::triggered, this, guarded([this] { show_style_dialog(); }));
  presets_->apply = [this](const settings::preset& p) { apply_preset(p); };
  connect(crop_action_, &QAction::toggled, this, [this](bool on) { settings_.crop_to_title = on; });
  connect(live_preview_action_, &QAction::toggled, this, [this](bool on) {
    settings_.live_preview = on;
    run_guarded([this, on] { render_->set_live_preview(on); });
  });
  connect(undo_action_, &QAction::triggered, this, guarded([this] { undo_look(); }));
  connect(redo_action_, &QAction::triggered, this, guarded([this] { redo_look(); }));
  connect(index_action_, &QAction::triggered, this, guarded([this] { show_help(); }));
  connect(about_action_, &QAction::triggered, this, guarded([this] { show_about(); }));
}

// --- Lifecycle.

// As the window is first shown: the settings file (beside the program, or
// in the user's configuration folder), the help file (beside the program,
// or in the installed data folder), and the bars brought in line with what
// was read.
void main_window::load_settings_file() {
  const QString dir = program_directory();
  const QString textures = find_data_folder(QStringLiteral("textures"));
  fill_dialog_dir_ = textures.isEmpty() ? dir : textures;
  const QString help = find_data_file(QStringLiteral("Titlora.hlp"));
  help_file_ = help.isEmpty() ? dir + QStringLiteral("Titlora.hlp") : help;
  settings_where_ = settings::locate_settings(dir);
  settings_path_ = settings_where_.file;
  settings_.window = placement();
  const QScreen* s = screen();
  settings::load_settings(settings_path_, settings_, s ? s->availableSize() : QSize(1024, 768));
  apply_placement(settings_.window);
  text_edit_->setText(title_for_box(settings_.text));
  shadowing_box_->setChecked(model().shadowing);
  crop_action_->setChecked(settings_.crop_to_title);
  live_preview_action_->setChecked(settings_.live_preview);
  model().bring_bars_in_line();
  // What was read is where the history starts.
  history_.reset(settings::look_of(model(), settings_.style));
  update_history_actions();
  presets_->fill();
}

settings::window_placement main_window::placement() const {
  // What a restore puts back: the normal bounds, without the frame.
  const QRect r = window_state_code() == 0 ? geometry() : normalGeometry();
  return {window_state_code(), r.x(), r.y(), r.width(), r.height()};
}

// The stored place and size brought onto the screen: a monitor unplugged,
// or a hand-edited size of 0 or of 40000, must leave a window that can be
// seen and used.
void main_window::apply_placement(const settings::window_placement& p) {
  if (p.state == 2) {
    waiting_for_maximise_ = true;
    render_->set_holding_source(true);
    size_before_maximise_ = size();
    // A display without a window manager never maximises.
    QTimer::singleShot(1500, this, [this] { end_wait_for_maximise(); });
  }
  set_window_state_code(p.state);
  if (p.state != 0) return;
  const QScreen* s = screen();
  const QRect avail = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  // The frame, where the platform knows it already, must fit as well.
  const QRect frame = frameGeometry(), inner = geometry();
  const int left = inner.left() - frame.left(), top = inner.top() - frame.top();
  const int right = frame.right() - inner.right(), bottom = frame.bottom() - inner.bottom();
  const int max_w = std::max(1, avail.width() - left - right), max_h = std::max(1, avail.height() - top - bottom);
  // The least size the window will have: the resize rule's client area
  // with the menu around it, which it would grow to after the clamp.
  const QSize least = minimumSizeHint()
                          .expandedTo(least_client_size() + size() - QSize(client_width(), client_height()))
                          .expandedTo(QSize(1, 1));
  const int w = std::clamp(p.width, std::min(least.width(), max_w), max_w);
  const int h = std::clamp(p.height, std::min(least.height(), max_h), max_h);
  const int x = std::clamp(p.left, avail.left() + left, avail.right() + 1 - right - w);
  const int y = std::clamp(p.top, avail.top() + top, avail.bottom() + 1 - bottom - h);
  setGeometry(x, y, w, h);
}

// The resize rule: a minimum client area, the swatches as wide as their box
// allows, the two strips sharing the height left.
void main_window::end_wait_for_maximise() {
  if (!waiting_for_maximise_) return;
  waiting_for_maximise_ = false;
  render_->set_holding_source(false);
}

// The resize rule's minimum client area, from the shadow box's height h:
// h * 5.2 and h * 2.5, rounded; h * 5.2 never ends in a half, and a half of
// h * 2.5 goes to the even neighbour (277.5 gives 278).
QSize main_window::least_client_size() const {
  const int h = shadows_box_->height();
  int h_min = h * 5 / 2;
  if (h * 5 % 2 != 0 && h_min % 2 != 0) ++h_min;
  return {(h * 52 + 5) / 10, h_min};
}

void main_window::resize_strips() {
  if (waiting_for_maximise_ && isVisible() && size() != size_before_maximise_) end_wait_for_maximise();
  if (!render_->closing()) stop_rendering();
  const QSize least = least_client_size();
  if (client_width() < least.width()) set_client_width(least.width());
  if (client_height() < least.height()) set_client_height(least.height());
  inside_row_->stretch_swatch(areas_box_->width());
  outside_row_->stretch_swatch(areas_box_->width());
  const int r = client_height() - areas_box_->height() - bottom_panel_->height();
  source_strip_->resize(source_strip_->width(), r / 2 - 2);
  output_strip_->resize(output_strip_->width(), source_strip_->height());
  bottom_panel_top_ = source_strip_->y() + source_strip_->height() + 2;
  bottom_panel_->move(bottom_panel_->x(), bottom_panel_top_);
  // The box takes the panel's width but the margin and the "..." button.
  const int gap = multiline_button_->x() - text_edit_->x() - text_edit_->width();
  const int box_width = bottom_panel_->width() - text_edit_->x() - 8 - gap - multiline_button_->width();
  text_edit_->resize(box_width, text_edit_->height());
  multiline_button_->move(text_edit_->x() + box_width + gap, multiline_button_->y());
}

// A close during a render stops it first; the timer asks again once the
// pass has returned.
void main_window::ask_to_close(bool& can_close) { render_->ask_to_close(can_close); }

// A settings file that cannot be written keeps the window open, as the user
// may want to free the disk or fix the rights; but a program installed where
// it cannot write must still be closable.
bool main_window::save_settings_on_close() {
  try {
    settings_.window = placement();
    settings_.text = title();
    if (style_dialog_ && style_dialog_->isVisible()) keep_style_dialog_place();
    settings::make_settings_folder(settings_where_);
    settings::save_settings(settings_path_, settings_);
    return true;
  } catch (const platform::error& e) {
    application::handle_exception(e.what());
    return ask_yes_no(QStringLiteral("Close without saving the settings?"), this);
  }
}

// --- The render switch.

// Save As, Copy, the Help menu, both group boxes, the font button and the
// text box, in this order.
void main_window::set_locked_controls_enabled(bool enabled) {
  controls_locked_ = !enabled;
  update_history_actions();
  save_as_action_->setEnabled(enabled);
  copy_action_->setEnabled(enabled);
  help_menu_->menuAction()->setEnabled(enabled);
  areas_box_->setEnabled(enabled);
  shadows_box_->setEnabled(enabled);
  font_button_->setEnabled(enabled);
  multiline_button_->setEnabled(enabled);
  text_edit_->setEnabled(enabled);
}

bool main_window::rendering() const { return render_->rendering(); }

const render::depth_cache& main_window::depth_cache() const { return render_->cache(); }

bool main_window::live_preview() const { return live_preview_action_->isChecked(); }

QString main_window::title() const { return title_from_box(text_edit_->text()); }

// A live render, once typing's pause is over or cut short.
void main_window::live_render() {
  typing_timer_->stop();
  render_->render_live();
}

// Every interruption from outside: the next render is a full pass.
void main_window::stop_rendering() { render_->stop(); }

// --- Painting.

// Both swatches tile at the size of the inside swatch; the two always agree.
void main_window::paint_swatch(bool inside) {
  paint_box* box = (inside ? inside_row_ : outside_row_)->swatch();
  const paint_box* tile = inside_row_->swatch();
  render::paint_swatch(box->surface(), inside ? render::fill_area::inside : render::fill_area::outside, model(),
                       tile->width(), tile->height());
}
