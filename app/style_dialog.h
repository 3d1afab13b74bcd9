// The Style dialog: the effects of the style pass, each switched on or off
// in a list, and the keys of the selected one beside it.
//
// The dialog edits a copy of the window's style values. Every change sends
// the whole copy through style_changed; OK closes the dialog on the values
// it shows, Cancel sends the values it was opened with through cancelled
// and closes. Reset puts the selected effect's keys back to their defaults.
//
// The shadow is one: the shadow page's switch is the main window's shadow
// Enable, and the page shows the shadow's colour (chosen as the window
// chooses it) and its offset, to which Shadow Dx and Dy are added. The
// window sends them in with show_shadow and hears of a change through
// shadow_switched and shadow_colour_asked.
//
// The gradient's stops (the text key "Gradient Stops") are edited on a bar
// (gradient_bar.h) and as text on the gradient's page.
//
// The widgets are made from settings::style_rows(): one per key, named
// after the key ("Stroke 1 Width" gives "stroke_1_width_slider" and
// "stroke_1_width_spin", "Stroke 1 Colr Value" "stroke_1_colr_value_button").
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "settings/style_params.h"

class QListWidget;
class QStackedWidget;

// The shadow as the main window holds it.
struct shadow_state {
  bool on = false;
  std::int32_t colour = 0;
  int x = 1, y = 1;

  bool operator==(const shadow_state&) const = default;
};

class style_dialog : public QDialog {
  Q_OBJECT
 public:
  explicit style_dialog(QWidget* parent);
  ~style_dialog() override;

  // Shows the dialog on values and the shadow, which Cancel will restore.
  void open_on(const settings::style_params& values, const shadow_state& shadow);
  // Shows the window's shadow as it is now.
  void show_shadow(const shadow_state& shadow);
  // Shows values that changed elsewhere (an undo) without sending them
  // back; Cancel still restores those the dialog was opened with.
  void show_on(const settings::style_params& values);
  const settings::style_params& values() const { return values_; }

 signals:
  void style_changed(const settings::style_params& values);
  // Cancel: the values and the shadow the dialog was opened on.
  void cancelled(const settings::style_params& values, const shadow_state& shadow);
  // The shadow page's switch, and its colour button.
  void shadow_switched(bool on);
  void shadow_colour_asked();

 protected:
  void reject() override;

 private:
  struct effect;
  struct key_widgets;

  void build_page(effect& e);
  void add_shadow_keys(QWidget* page, class QFormLayout* form);
  void add_key(QWidget* page, class QFormLayout* form, const settings::style_row& row);
  void add_stops(QWidget* page, class QFormLayout* form);
  void set_stops(const QString& text);
  void show_stops();
  void set_key(const settings::style_row& row, int v);
  void switch_effect(std::size_t index, bool on);
  void reset_selected();
  void show_values();
  void changed();
  bool effect_on(const effect& e) const;

  std::vector<effect> effects_;
  std::vector<key_widgets> keys_;
  QListWidget* list_;
  QStackedWidget* pages_;
  settings::style_params values_, opened_with_;
  shadow_state shadow_, shadow_opened_with_;
  class QPushButton* shadow_colour_ = nullptr;
  class QLabel* shadow_offset_ = nullptr;
  // The gradient's stops: a bar to drag them on, their text, and what is
  // wrong with a text typed.
  class gradient_bar* stops_bar_ = nullptr;
  class QLineEdit* stops_edit_ = nullptr;
  class QLabel* stops_problem_ = nullptr;
  bool showing_ = false;
};
