// The headless renderer: the settings as the window holds them after
// start-up, and one render of them (or two, with --replay) through the
// engine the window uses, step for step as the window takes them.
//
// Errors: usage_error for a --set line that names no known key; otherwise
// platform::error, whose text names the file and the reason.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "cli/options.h"
#include "platform/error.h"
#include "render/progress.h"
#include "settings/presets.h"
#include "settings/settings_file.h"

namespace cli {

// A picture, strip or mask larger than can be rendered.
class too_large : public platform::error {
 public:
  using platform::error::error;
};

// A text that does not fit the strip it is given.
class text_too_big : public platform::error {
 public:
  using platform::error::error;
};

// A render that its progress stopped (the render server's deadline).
class render_stopped : public platform::error {
 public:
  using platform::error::error;
};

// The window layout's placement, which a settings file without one keeps.
void set_layout_placement(settings::settings_values& values);

// The user's presets: presets.ini in the folder where the window keeps
// titlora.ini (settings::locate_settings for this executable).
QString user_presets_file();

// A preset name that names none: exit status 2, without the usage text.
class unknown_preset : public usage_error {
 public:
  using usage_error::usage_error;
};

// The preset called name, a built-in or the user's; unknown_preset, naming
// the nearest one, when there is none.
settings::preset preset_named(const QString& name);

// Loads the settings file of the options (none: every default), the preset
// over it and the --set and --text lines over that, in memory, then brings
// the bars in line as start-up does. A settings file that is missing or
// cannot be read is an error. With warnings, each line whose value the
// settings did not take as given adds a warning (cli/value_warnings.h).
void load_effective_settings(const render_options& options, settings::settings_values& values,
                             QStringList* warnings = nullptr);

// The smallest strip in which the ink of the text, centred as the source
// raster centres it, keeps 4 pixels from every edge plus the shadow's
// offset on the right and at the bottom, or, with styles, plus every
// style's reach on its side. When even the text's cell with those margins
// is more than can be rendered (at scale), that least size: the ink is not
// measured. progress is asked between the steps (render_stopped).
QSize auto_strip_size(const settings::effect_model& model, const QString& text,
                      const settings::style_params& style = {}, render::progress* progress = nullptr,
                      int scale = 1);

// The output strip after the render (and the second render with --replay):
// RGB32, or ARGB32 with --transparent. Styles, or a --mask-scale above 1,
// take the style pass, which a replay would repeat as it is. The passes
// serve progress (none: they run to their end), and its serve_now() is
// asked between the steps before them (the strip's sizing, the lines of
// text, the outline); render_stopped when it stops one.
QImage render_title(const render_options& options, settings::settings_values& values,
                    render::progress* progress = nullptr);

// One title from start to end: the mask checked before it is opened, the
// render, and the picture written as the options say. values holds the
// effective settings (load_effective_settings). Throws as render_title and
// write_image do.
void render_to_output(const render_options& options, settings::settings_values& values);

}  // namespace cli
