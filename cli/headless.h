// The headless renderer: the settings as the window holds them after
// start-up, and one render of them (or two, with --replay) through the
// engine the window uses, step for step as the window takes them.
//
// Errors: usage_error for a --set line that names no known key; otherwise
// platform::error, whose text names the file and the reason.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "cli/options.h"
#include "render/effect_params.h"
#include "settings/settings_file.h"

namespace cli {

// The holders of the settings outside the effect parameters, as plain
// values: the window's placement is read and written, never shown.
class t_headless_holders : public settings::t_settings_holders {
 public:
  render::t_effect_params& params() override { return params_; }
  int window_state() const override { return state_; }
  void set_window_state(int state) override { state_ = state; }
  QRect window_bounds() const override { return bounds_; }
  void set_window_left(int v) override { bounds_.moveLeft(v); }
  void set_window_top(int v) override { bounds_.moveTop(v); }
  void set_window_width(int v) override { bounds_.setWidth(v); }
  void set_window_height(int v) override { bounds_.setHeight(v); }
  QSize screen_size() const override;
  QString text() const override { return text_; }
  void set_text(const QString& t) override { text_ = t; }

 private:
  render::t_effect_params params_;
  int state_ = 0;
  QRect bounds_{183, 37, 603, 335};  // the window layout's
  QString text_;
};

// Loads the settings file of the options (none: every default), the --set
// and --text lines over it, then brings the bars in line as start-up does.
// A settings file that is missing or cannot be read is an error.
void load_effective_settings(const t_options& options, t_headless_holders& holders);

// The smallest strip in which the text, centred as the source raster
// centres it, keeps 4 pixels from every edge plus the shadow's offset on
// the right and at the bottom.
QSize auto_strip_size(const render::t_effect_params& params, const QString& text);

// The output strip after the render (and the second render with --replay):
// RGB32, or ARGB32 with --transparent.
QImage render_title(const t_options& options, t_headless_holders& holders);

}  // namespace cli
