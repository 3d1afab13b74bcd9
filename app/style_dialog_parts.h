// What the Style dialog's two files share: an effect of the list, the
// widgets of one key, and how the light's direction turns into the dial's
// value and back. The dialog (style_dialog.cpp) shows and switches them; the
// page builder (style_dialog_pages.cpp) makes them from the key table.
#pragma once

#include <vector>

#include "app/style_dialog.h"
#include "settings/style_params.h"

class QCheckBox;
class QComboBox;
class QDial;
class QPushButton;
class QSlider;
class QSpinBox;

// An effect: one group of the key table (settings::style_groups()), its
// keys and the keys that switch it (a value of 0 is off). Switched off, it
// keeps their values to put back when switched on; a switch that never held
// a value gets the group's fallback, so that switching on always shows
// something. A group without switches (the text's layout) is always on and
// has no check box.
// The shadow's page is switched by the main window's shadow Enable instead.
struct style_dialog::effect {
  const settings::style_group* group;
  std::vector<const settings::style_row*> rows, switch_rows;
  std::vector<int> kept;
  bool by_enable = false;
};

// The widgets of one key; those its kind does not use stay null.
struct style_dialog::key_widgets {
  const settings::style_row* row = nullptr;
  QSlider* slider = nullptr;
  QSpinBox* spin = nullptr;
  QDial* dial = nullptr;
  QComboBox* combo = nullptr;
  QCheckBox* check = nullptr;
  QPushButton* colour = nullptr;
};

inline bool is_colour(const settings::style_row& r) { return r.kind == settings::style_kind::colour; }

inline int wrapped_angle(int a) { return settings::wrapped_degrees(a); }

// The dial shows the direction the light comes from: the light angle
// counts counter-clockwise from the right, the dial's value clockwise from
// the bottom, so dial = 270 - angle (mod 360).
inline int dial_of_angle(int angle) { return ((270 - angle) % 360 + 360) % 360; }
inline int angle_of_dial(int dial) { return wrapped_angle(270 - dial); }
