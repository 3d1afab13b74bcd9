// The main window: the effect controls, the two strips, the Render button
// that turns into Stop, and the File, Effects and Help menus.
//
// The window owns what it shows and what the user chose; the render
// controller (render_controller.h) owns the render's switch, timer, depth
// cache and Live Preview, and paints the two strips.
//
// Every change to what the picture is made of, apart from the text and the
// window's size, is a step of the look's history, which Effects > Undo and
// Redo walk. Like the controls they act on, both are locked while a render
// the user started runs.
#pragma once

#include <QImage>
#include <QString>

#include "platform/color.h"
#include "platform/window_base.h"
#include "render/depth_cache.h"
#include "settings/look_history.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "settings/settings_location.h"

class QAction;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;
class effect_row;
class presets_menu;
class render_controller;
class style_dialog;

namespace platform {
class glyph_button;
class push_button;
class check_box;
class line_edit;
class paint_box;
class radio_button;
class scroll_bar;
class interval_timer;
}  // namespace platform

class main_window : public platform::window_base {
  Q_OBJECT
 public:
  main_window();
  ~main_window() override;

  // What the controls show, and whether a render runs: for the tests and
  // for anyone who drives the window.
  settings::effect_model& model() { return settings_.model; }
  bool rendering() const;
  const render::depth_cache& depth_cache() const;
  const QString& settings_path() const { return settings_path_; }
  const settings::style_params& style() const { return settings_.style; }
  bool live_preview() const;
  // The title, its lines joined by "\n", as the text box holds it.
  QString title() const;

 private:
  // Building the window.
  void create_layout();
  void create_areas_box();
  void create_shadows_box();
  void create_bottom_panel();
  void create_menu();
  void connect_controls();
  void connect_window_events();
  void connect_effect_controls();
  void connect_text();
  void connect_menu();
  void set_tab_order();
  void dock();

  // Lifecycle.
  void load_settings_file();
  void apply_placement(const settings::window_placement& p);
  settings::window_placement placement() const;
  void resize_strips();
  QSize least_client_size() const;
  void end_wait_for_maximise();
  void ask_to_close(bool& can_close);
  bool save_settings_on_close();

  // The render switch.
  void stop_rendering();
  void set_locked_controls_enabled(bool enabled);
  void live_render();

  // The look's history. Every change to what the picture is made of comes
  // through look_changed(): it records the step (from control, during the
  // hold of a button or key under way; see look_history::record) and then
  // renders as a change does. show_look() puts a whole look into the model,
  // the controls and the Style dialog, recording and rendering nothing: a
  // look applied as one step is show_look(l) then look_changed(). Undo and
  // redo put a step back without recording one.
  void look_changed(const QObject* control = nullptr);
  void show_look(const settings::look& l);
  void undo_look();
  void redo_look();
  void restore_look(const settings::look& l);
  void update_history_actions();

  // The Style dialog.
  void show_style_dialog();
  void place_style_dialog();
  void keep_style_dialog_place();
  void take_style(const settings::style_params& p);
  void cancel_style(const settings::style_params& p, bool shadowing, platform::bgr_color shadow_color);
  void show_shadow_in_style_dialog();

  // A preset applied: the one step that applies one.
  void apply_preset(const settings::preset& p);

  // Painting.
  void paint_swatch(bool inside);

  // The effect controls.
  void choose_fill(effect_row& row, bool inside);
  void choose_background();
  void choose_shadow_colour();
  void choose_font();
  void take_text();
  void edit_title_lines();
  void tot_wid_left();
  bool choose_color(platform::bgr_color& color, const QString& title);
  bool choose_fill_bitmap(QString& file_name);
  void show_value(settings::value_label which, int v);

  // The output and help commands.
  void save_picture();
  void copy_picture();
  QImage transparent_picture() const;
  QRect kept_rect(const QImage& transparent) const;
  void show_help();
  void show_about();

  // The components, as laid out.
  QFrame* controls_panel_;
  QGroupBox* areas_box_;
  QGroupBox* shadows_box_;
  platform::scroll_bar* tot_wid_bar_;
  QLabel* tot_wid_value_;
  effect_row* inside_row_;
  platform::scroll_bar* trans_bar_;
  QLabel* trans_value_;
  platform::push_button* background_button_;
  platform::scroll_bar* outside_bar_;
  QLabel* outside_value_;
  effect_row* outside_row_;
  platform::scroll_bar* diffusion_bar_;
  platform::push_button* shadow_button_;
  platform::check_box* shadowing_box_;
  platform::scroll_bar* x_bar_;
  QLabel* x_value_;
  platform::scroll_bar* y_bar_;
  QLabel* y_value_;
  platform::paint_box* source_strip_;
  QFrame* bottom_panel_;
  platform::glyph_button* render_button_;
  platform::push_button* font_button_;
  platform::line_edit* text_edit_;
  platform::push_button* multiline_button_;
  platform::paint_box* output_strip_;
  // The line over the output strip while Live Preview shows a title cut.
  QLabel* too_wide_note_;
  QMenu* file_menu_;
  QAction* save_as_action_;
  QAction* copy_action_;
  QAction* crop_action_;
  QAction* exit_action_;
  QMenu* effects_menu_;
  QAction* style_action_;
  QAction* live_preview_action_;
  presets_menu* presets_;
  QAction* undo_action_;
  QAction* redo_action_;
  style_dialog* style_dialog_ = nullptr;
  // Where the dialog was put when it was last shown.
  QPoint style_dialog_placed_;
  // Typing's pause before a live render takes the text.
  QTimer* typing_timer_;
  QMenu* help_menu_;
  QAction* index_action_;
  QAction* about_action_;
  render_controller* render_ = nullptr;

  // Every setting the file holds; the text and the placement are read from
  // the widgets when saved.
  settings::settings_values settings_;
  settings::look_history history_;
  // Set while a step is put back: the handlers it runs record nothing.
  bool restoring_ = false;
  // The locked controls are disabled: a render the user started runs.
  bool controls_locked_ = false;

  settings::settings_location settings_where_;
  QString settings_path_;
  QString help_file_;
  // The fill choosers share a folder and a name; Save As keeps its own.
  QString fill_dialog_dir_, fill_dialog_name_;
  QString save_dialog_dir_, save_dialog_name_, save_dialog_filter_;

  double scale_ = 1.0;
  int bottom_panel_top_ = 0;
  // A window stored maximised is shown at its layout size until the window
  // manager maximises it: the text is drawn once it has its maximised size.
  bool waiting_for_maximise_ = false;
  QSize size_before_maximise_;
};
