// The render controller: the switch around a pass and the pass itself, for
// the main window.
//
// A render runs on the user-interface thread, inside the paint of the
// output strip, and serves the event loop as it goes; everything the user
// does meanwhile reaches the window nested inside the pass. It acts on the
// pass one way only: through this object, which clears the render switch,
// read by the pass at its next pixel.
//
// It owns the render's state: the rendering and closing flags, the 400 ms
// start timer, the depth cache, Live Preview, and the look of the Render
// button. The window asks it to render (toggle(), render_live()) and stop
// (stop()), and is told when rows are shown and when a pass has ended.
//
// Render, the designed way, locks the controls that hold the pass's values
// (through lock_controls) and starts the pass at the timer's tick; a title
// too big for the strip brings up the "too big" box.
//
// Live Preview is ours: every change renders again at once, with no start
// timer: a pass under way is stopped and a new one started, and the
// controls stay enabled. Whatever stops a live pass from outside (a
// resize, a maximise, the focus lost) starts it again, and any paint of
// the output strip renders, so that the picture of the new size stays. A
// title too big for the strip shows the part that fits, with no box: the
// window is told through title_cut, and typing goes on undisturbed.
#pragma once

#include <functional>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include "platform/font.h"
#include "render/depth_cache.h"
#include "render/text_block.h"
#include "settings/effect_model.h"
#include "settings/style_params.h"

namespace platform {
class glyph_button;
class interval_timer;
class paint_box;
}  // namespace platform

namespace render {
enum class title_pass;
struct title_job;
}  // namespace render

class render_controller : public QObject {
  Q_OBJECT
 public:
  // What a pass draws from and into: the window's strips and swatches, and
  // the button that turns into Stop.
  struct parts {
    platform::paint_box* source_strip;
    platform::paint_box* output_strip;
    platform::paint_box* inside_swatch;
    platform::paint_box* outside_swatch;
    platform::glyph_button* button;
  };
  // What the next pass takes; read once as each pass starts.
  struct values {
    settings::effect_model* model;
    const settings::style_params* style;
    std::function<QString()> title;
  };

  render_controller(parts p, values v, QObject* parent);
  ~render_controller() override;

  bool rendering() const { return rendering_; }
  bool closing() const { return closing_; }
  render::depth_cache& cache() { return cache_; }
  const render::depth_cache& cache() const { return cache_; }
  bool live_preview() const { return live_preview_; }
  // What the output strip shows with its background transparent; null
  // when the strip shows no title.
  const QImage& transparent() const { return transparent_; }
  // The strips show the title cut to their edges (see title_cut).
  bool title_is_cut() const { return too_big_ && source_cut_; }

  // Render and Stop: the Render button's press.
  void toggle();
  // Every interruption from outside (a resize, a window-state change, the
  // focus lost): the pass stops and the next render is a full pass.
  void stop();
  // A close request: refused while a render runs, which is stopped; the
  // timer's next tick asks for the close again through close_window.
  void ask_to_close(bool& can_close);
  // Live Preview on or off; on renders at once.
  void set_live_preview(bool on);
  // A change to what the picture is made of: with Live Preview on, a new
  // pass at once (one under way is stopped first).
  void render_live();
  // The source strip shows silver only while the window waits to be
  // maximised; the text is drawn once it has its size.
  void set_holding_source(bool hold);

  // The text and the font as the source strip should show them: a change
  // draws it again.
  void take_text();
  // The source strip's text in the window's pixels, and its layout.
  platform::font_spec strip_font() const;
  render::text_layout strip_layout() const;

  // The window's side: the locked set enabled (true) or disabled, and the
  // window closed.
  std::function<void(bool enabled)> lock_controls;
  std::function<void()> close_window;
  // Whether the window may render live now (shown, and not waiting).
  std::function<bool()> can_render_live;

 signals:
  // Rows [first, end) of the output strip show the pass's pixels.
  void rows_shown(int first, int end);
  // A pass returned; completed says whether it drew every row.
  void pass_ended(bool completed);
  // The strips show the title cut to their edges (Live Preview's way with
  // a title too big), or no longer do.
  void title_cut(bool cut);

 private:
  class progress;

  void start_render();
  void end_render();
  void begin_render_state();
  void stop_for_good();
  bool cuts_title() const;
  void show_too_big_box();
  void tick();
  void paint_source();
  void paint_output();
  int output_scale() const;
  // The job of a pass of title into strip, at n times the title's size.
  render::title_job job_for(const platform::canvas& strip, int n, render::title_pass pass, const QString& title) const;

  parts parts_;
  values values_;
  platform::interval_timer* timer_;
  render::depth_cache cache_;
  QImage transparent_;
  bool rendering_ = false;
  bool closing_ = false;
  bool live_preview_ = false;
  bool holding_source_ = false;
  bool too_big_box_open_ = false;
  // The running render is the user's Render, with the controls locked.
  bool user_pass_ = false;
  // The title did not fit the source strip at its last paint, and that
  // paint cut it to the strip.
  bool too_big_ = false;
  bool source_cut_ = false;
  // Live Preview asked for the next pass to draw over the last picture,
  // which a completed pass of this size left in the strip.
  bool keep_picture_ = false;
  QSize shown_size_;
  // The benchmarks' log is told when a completed pass is on the screen.
  bool log_when_shown_ = false;
  // A live pass waits for the source strip's paint under way.
  bool live_after_source_ = false;
  // Counts the passes started: a pass whose number is no longer the
  // latest stops at its next pixel, as if the switch were cleared.
  unsigned generation_ = 0;
};
