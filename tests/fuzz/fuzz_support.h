// What the harnesses share: the Qt application they need for fonts and
// images, a scratch directory for the files they feed in, plain settings
// holders, and a short render that samples both swatches.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/canvas.h"
#include "render/effect_params.h"
#include "settings/settings_file.h"

namespace fuzz {

// Creates the application object on the offscreen platform, once.
void start_qt(int* argc, char*** argv);

// Serves the event loop once: Qt frees objects and trims its caches from
// posted events and timers, which a harness that never returns to a loop
// would otherwise let pile up.
void serve_events();

// Writes bytes to name in this process's scratch directory; gives its path.
QString scratch_file(const QString& name, const std::uint8_t* data, std::size_t size);
QString scratch_path(const QString& name);

// The holders of a window that does nothing but keep the values.
class t_plain_holders : public settings::t_settings_holders {
 public:
  render::t_effect_params& params() override { return params_; }
  int window_state() const override { return state_; }
  void set_window_state(int s) override { state_ = s; }
  QRect window_bounds() const override { return bounds_; }
  void set_window_left(int v) override { bounds_.moveLeft(v); }
  void set_window_top(int v) override { bounds_.moveTop(v); }
  void set_window_width(int v) override { bounds_.setWidth(v); }
  void set_window_height(int v) override { bounds_.setHeight(v); }
  QSize screen_size() const override { return {1024, 768}; }
  QString text() const override { return text_; }
  void set_text(const QString& t) override { text_ = t; }

 private:
  render::t_effect_params params_;
  int state_ = 0;
  QRect bounds_{183, 37, 603, 335};
  QString text_;
};

// One full render pass over source into a target of its size, both fills
// taken from the swatches, then a replay pass. Gives the target.
platform::t_canvas render_once(const render::t_effect_params& params, platform::t_canvas& source,
                               const platform::t_canvas& inside, const platform::t_canvas& outside);

// Aborts, so that the fuzzer records the input, when a property fails.
void require(bool condition, const char* what);

}  // namespace fuzz
