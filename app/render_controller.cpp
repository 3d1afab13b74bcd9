// The render switch, the start timer, and the passes painted into the
// output strip.
#include "app/render_controller.h"

#include "app/render_log.h"

#include <cmath>
#include <cstring>

#include "platform/application.h"
#include "platform/bands.h"
#include "platform/controls.h"
#include "platform/error.h"
#include "platform/message_box.h"
#include "platform/paint_box.h"
#include "render/model_inputs.h"
#include "render/source_raster.h"
#include "render/title_render.h"
#include "render/transparency.h"

using namespace platform;

// The controller's side of a pass: the event loop served through a pump of
// the pass's stride, and the render switch read, at every call.
class render_controller::progress final : public render::progress {
 public:
  progress(const render_controller& c, int stride) : c_(c), generation_(c.generation_), pump_(stride) {}
  bool serve() override {
    pump_.serve();
    return c_.rendering_ && c_.generation_ == generation_;
  }

 private:
  const render_controller& c_;
  const unsigned generation_;
  message_pump pump_;
};

render_controller::render_controller(parts p, values v, QObject* parent)
    : QObject(parent), parts_(p), values_(std::move(v)), timer_(new interval_timer(400, this)) {
  timer_->setObjectName(QStringLiteral("render_timer"));
  timer_->on_timer = [this] { tick(); };
  parts_.source_strip->on_paint = [this](paint_box&) { paint_source(); };
  parts_.output_strip->on_paint = [this](paint_box&) { paint_output(); };
  connect(parts_.output_strip, &paint_box::shown, this, [this] {
    if (!log_when_shown_) return;
    log_when_shown_ = false;
    log_render_event("shown");
  });
}

render_controller::~render_controller() {
  parts_.source_strip->on_paint = nullptr;
  parts_.output_strip->on_paint = nullptr;
}

void render_controller::toggle() {
  if (rendering_)
    end_render();
  else
    start_render();
}

// Render takes the text in the box first, as Enter would; the strip is
// painted 400 ms later, when the source raster has been drawn.
void render_controller::start_render() {
  user_pass_ = true;
  take_text();
  // A title cut by Live Preview is drawn again as Render draws it: not at
  // all, with the box.
  if (too_big_ && source_cut_) parts_.source_strip->invalidate();
  begin_render_state();
  if (lock_controls) lock_controls(false);
  timer_->set_enabled(true);
}

void render_controller::begin_render_state() {
  parts_.button->set_kind(button_kind::no);
  parts_.button->setText(QStringLiteral("&Stop"));
  parts_.button->set_default(false);
  rendering_ = true;
  ++generation_;
}

void render_controller::end_render() {
  parts_.button->set_kind(button_kind::yes);
  parts_.button->setText(QStringLiteral("&Render"));
  parts_.button->set_default(false);
  if (lock_controls) lock_controls(true);
  rendering_ = false;
  user_pass_ = false;
}

void render_controller::tick() {
  if (user_pass_ && rendering_) log_render_event("tick");
  parts_.output_strip->invalidate();
  timer_->set_enabled(false);
  if (closing_ && close_window) close_window();
}

void render_controller::stop() {
  cache_.invalidate();
  if (!rendering_) return;
  end_render();
  // Live Preview's picture of the new size: the pass starts again.
  render_live();
}

// A pass that cannot go on as it is (a depth the cache cannot code, a title
// too big, an error): stopped, and not started again by itself.
void render_controller::stop_for_good() {
  cache_.invalidate();
  if (rendering_) end_render();
}

void render_controller::ask_to_close(bool& can_close) {
  closing_ = true;
  if (rendering_) {
    rendering_ = false;
    timer_->set_enabled(true);
    can_close = false;
  }
}

void render_controller::set_live_preview(bool on) {
  live_preview_ = on;
  if (on) render_live();
}

// A live render: the text taken as Enter takes it, a pass under way stopped
// (its number is no longer the latest) and a new full pass painted at once,
// after the source strip's paint when one is pending or running. A render
// the user started keeps its locked controls.
void render_controller::render_live() {
  if (!live_preview_ || closing_ || holding_source_ || (can_render_live && !can_render_live())) return;
  take_text();
  if (too_big_ && !source_cut_ && cuts_title()) parts_.source_strip->invalidate();
  cache_.invalidate();
  begin_render_state();
  // A user's Render armed meanwhile starts now, not at its tick.
  timer_->set_enabled(false);
  // The last picture stays until the new pass's rows replace it.
  keep_picture_ = true;
  parts_.output_strip->keep_canvas();
  // The output strip's paint runs after the source strip's pending one.
  if (parts_.source_strip->painting())
    live_after_source_ = true;
  else
    parts_.output_strip->invalidate();
}

void render_controller::set_holding_source(bool hold) {
  if (holding_source_ == hold) return;
  holding_source_ = hold;
  if (hold) return;
  parts_.source_strip->invalidate();
  render_live();
}

// Live Preview cuts a title too big to the strip; Render, the designed
// way, does not.
bool render_controller::cuts_title() const { return live_preview_ && !user_pass_; }

void render_controller::show_too_big_box() {
  if (too_big_box_open_) return;
  // One box at a time: paints that arrive while it is open show no more.
  too_big_box_open_ = true;
  struct closed_t {
    bool& flag;
    ~closed_t() { flag = false; }
  } closed{too_big_box_open_};
  show_message(QString::fromLatin1(render::text_too_big_message), parts_.source_strip->window());
}

void render_controller::take_text() {
  if (cache_.note_source(values_.title(), values_.model->font)) parts_.source_strip->invalidate();
}

// The text as the strips draw it: at the screen's device pixels, larger by
// their ratio.
platform::font_spec render_controller::strip_font() const {
  return platform::scaled_font(values_.model->font, parts_.output_strip->pixel_ratio());
}

// The layout of the title's lines at the strips' pixels: the letter spacing
// grows with the font.
render::text_layout render_controller::strip_layout() const {
  render::text_layout l = render::layout_of(*values_.style);
  l.letter_spacing = int(std::lround(l.letter_spacing * parts_.output_strip->pixel_ratio()));
  return l;
}

// A whole ratio of device pixels (2 or 3 on a screen scaled 200 or 300 %):
// the output strip is the picture of every size that many times larger, as
// titlora-render --scale draws it, so the title looks as on a screen of
// ratio 1, only sharper. 1 on other ratios, which draw the text larger alone.
int render_controller::output_scale() const {
  const double r = parts_.output_strip->pixel_ratio();
  const int n = int(std::lround(r));
  const canvas& strip = parts_.output_strip->surface();
  if (n < 2 || std::abs(r - n) > 1e-9 || strip.width() % n != 0 || strip.height() % n != 0) return 1;
  return n;
}

void render_controller::paint_source() {
  // A new raster needs new depths.
  cache_.invalidate();
  canvas& source = parts_.source_strip->surface();
  if (holding_source_) {
    source.fill(colors::silver);
    return;
  }
  render::text_layout layout = strip_layout();
  layout.cut = cuts_title();
  const bool fits = render::paint_source_raster(source, values_.title(), strip_font(), layout);
  const bool was_cut = too_big_ && source_cut_;
  too_big_ = !fits;
  source_cut_ = layout.cut;
  if (was_cut != (too_big_ && source_cut_)) emit title_cut(too_big_ && source_cut_);
  if (live_after_source_) {
    live_after_source_ = false;
    parts_.output_strip->invalidate();
  }
  if (!fits && !layout.cut) show_too_big_box();
}

render::title_job render_controller::job_for(const canvas& strip, int n, render::title_pass pass,
                                             const QString& title) const {
  render::title_job job;
  job.model = values_.model;
  job.style = *values_.style;
  job.title = title;
  // At a whole ratio the picture is drawn n times larger, as
  // titlora-render --scale draws it; at any other the text alone is
  // drawn larger, and keeps its letters' spacing to its size.
  job.font = n > 1 ? values_.model->font : strip_font();
  job.layout = n > 1 ? render::layout_of(job.style) : strip_layout();
  job.style.letter_spacing = job.layout.letter_spacing;
  job.layout.cut = cuts_title();
  job.size = {strip.width() / n, strip.height() / n};
  job.source = &parts_.source_strip->surface();
  job.inside_swatch = &parts_.inside_swatch->surface();
  job.outside_swatch = &parts_.outside_swatch->surface();
  job.scale = n;
  // The classic pass serves the loop from one thread; the style pass's
  // threads work inside a band of rows.
  job.threads = pass == render::title_pass::classic ? 1 : platform::every_core();
  return job;
}

void render_controller::paint_output() {
  transparent_ = QImage();
  settings::effect_model& model = *values_.model;
  // With Live Preview every paint renders (a new size, a new canvas);
  // without, a paint outside a render shows the background alone.
  if (!rendering_ && live_preview_ && !closing_ && !holding_source_ && (!can_render_live || can_render_live())) {
    cache_.invalidate();
    begin_render_state();
  }
  canvas& strip = parts_.output_strip->surface();
  if (!rendering_) {
    render::paint_output_background(strip, model.background_color);
    return;
  }
  try {
    const int n = output_scale();
    const QString title = values_.title();
    const render::title_pass pass = render::pass_for(*values_.style, title, n);
    const render::title_job job = job_for(strip, n, pass, title);

    render::style::style_output out;
    // Rows are shown as the style pass finishes them, while they fit the
    // strip (it may change its size meanwhile; what was drawn for the old
    // one is dropped with it). The screen takes them at most once a frame
    // (paint_box).
    int shown = 0;
    const auto show_rows = [&](int end) {
      if (out.width != strip.width() || out.height != strip.height() || out.rgb.empty()) return;
      for (int y = shown; y < end; ++y)
        std::memcpy(strip.row(y), out.rgb.data() + std::size_t(y) * out.width, std::size_t(out.width) * 4);
      if (end > shown) {
        strip.mark_dirty(0, shown, out.width, end);
        emit rows_shown(shown, end);
      }
      shown = std::max(shown, end);
    };
    // A live style pass draws its rows over the last picture, which stays
    // until they replace it; any other starts from the background.
    const bool over_last = pass == render::title_pass::style && keep_picture_ && cuts_title() &&
                           strip.width() == shown_size_.width() && strip.height() == shown_size_.height();
    keep_picture_ = false;
    // What the strip holds from here on is no longer the last picture
    // whole, but over it a stopped pass leaves rows of its own: the next
    // live pass may still draw over them.
    if (!over_last) shown_size_ = QSize();
    if (pass == render::title_pass::style) {
      if (!over_last) render::paint_output_background(strip, model.background_color);
      out.rows_done = show_rows;
    }
    progress serving(*this, pass == render::title_pass::classic ? message_pump::classic_pass_stride : 1);
    log_render_event("pass", QStringLiteral("%1 %2x%3 %4x%5")
                                 .arg(pass == render::title_pass::classic ? QStringLiteral("classic") : QStringLiteral("style"))
                                 .arg(strip.width())
                                 .arg(strip.height())
                                 .arg(job.inside_swatch->width())
                                 .arg(job.inside_swatch->height()));
    const render::title_result r = render::render_title(job, pass, cache_, strip, out, serving);
    out.rows_done = nullptr;
    if (pass == render::title_pass::classic) {
      transparent_ = render::transparent_image(*job.source, strip, render::inputs_of(model, *job.source,
                                                                                     *job.inside_swatch,
                                                                                     *job.outside_swatch));
      emit rows_shown(0, strip.height());
    } else if (out.width == strip.width() && out.height == strip.height()) {
      if (r.styled.status == render::style::style_status::completed) show_rows(out.height);
      transparent_ = render::style_image(out, true);
    }
    if (r.pass == render::title_pass::style && r.styled.status == render::style::style_status::too_detailed)
      throw error(QStringLiteral("The title's outline is too detailed for the styles."));
    if (r.completed()) {
      shown_size_ = QSize(strip.width(), strip.height());
      log_when_shown_ = true;
      parts_.output_strip->show_now();
    }
    emit pass_ended(r.completed());
    // A stopped pass was ended by whoever stopped it.
    if (r.completed())
      end_render();
    else if (!r.fits || (r.pass == render::title_pass::classic && r.classic.status == render::pass_status::cache_broken))
      stop_for_good();
  } catch (const std::exception& e) {
    // Reported once; the render is turned off rather than started again on
    // every paint.
    application::handle_exception(e.what());
    stop_for_good();
  }
}
