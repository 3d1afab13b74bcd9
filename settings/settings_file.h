// The settings file: every effect parameter, the text, the font and the
// window's state, place and size, in three sections ("Window", "Fill Params",
// "Font Params") of one ini file. Every key has a default, so a missing file,
// section or key, or a value that is not a number where one is expected, is
// never an error.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "render/effect_params.h"

namespace settings {

// The holders that live outside the effect parameters: the window's
// placement and the text box. The window implements it over its widgets,
// the headless renderer over plain values.
class t_settings_holders {
 public:
  virtual ~t_settings_holders() = default;
  virtual render::t_effect_params& params() = 0;
  virtual int window_state() const = 0;          // 0 normal, 1 minimised, 2 maximised
  virtual void set_window_state(int state) = 0;  // set at once
  virtual QRect window_bounds() const = 0;       // left, top, width, height (outer)
  virtual void set_window_left(int) = 0;
  virtual void set_window_top(int) = 0;
  virtual void set_window_width(int) = 0;
  virtual void set_window_height(int) = 0;
  virtual QSize screen_size() const = 0;  // for the "Size X"/"Size Y" defaults
  virtual QString text() const = 0;
  virtual void set_text(const QString&) = 0;
};

// Reads every key in its fixed order and puts each value into its holder at
// once, so that the bars' change handlers run as the values arrive. The
// placement is read only when the stored state leaves the window normal.
// A "Max Edge Width" outside 5..33 is taken to the nearer end. Never fails.
void load_settings(const QString& path, t_settings_holders& h);

// Writes all 32 keys in the same order into the file's text, and the file
// once: a failed save, or one killed part way, leaves the old file as it
// was. Raises platform::error "Unable to write to <path>" when the file
// cannot be written.
void save_settings(const QString& path, t_settings_holders& h);

// The text a save into a new file would write.
QString settings_text(t_settings_holders& h);

}  // namespace settings
