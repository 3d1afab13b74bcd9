// What the benchmarks share: the effect every one of them renders (the
// deepest edge width, a rim of 4, a transition of 12, a diffused shadow at
// 4, 4, plain fills tiled at 10), and one render of a source raster with
// the event loop served one of three ways.
#pragma once

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include <QCoreApplication>

#include "platform/application.h"
#include "platform/canvas.h"
#include "render/model_inputs.h"
#include "render/render_pass.h"
#include "settings/settings_file.h"

namespace bench {

inline void use_benchmark_effect(settings::effect_model& params) {
  params.max_edge_width = 33;
  params.outside.set_position(4);
  params.trans.set_position(12);
  params.shadowing = true;
  params.x.set_position(4);
  params.y.set_position(4);
  params.diffusion.set_position(6);
  params.background_color = platform::colors::silver;
  params.shadow_color = platform::colors::gray;
  params.inside_tile_width = params.inside_tile_height = 10;
  params.outside_tile_width = params.outside_tile_height = 10;
}

// How a pass serves the event loop: not at all, at every call
// (processEvents), or as the window does (at most every 2 ms, the clock read
// every classic_pass_stride calls).
enum class serving { never, always, as_window };

class serving_progress final : public render::progress {
 public:
  explicit serving_progress(serving how) : how_(how), pump_(platform::message_pump::classic_pass_stride) {}
  bool serve() override {
    if (how_ == serving::always) QCoreApplication::processEvents();
    if (how_ == serving::as_window) pump_.serve();
    return true;
  }

 private:
  serving how_;
  platform::message_pump pump_;
};

// The engine state of one render, as the window holds it.
struct scene {
  settings::settings_values values;
  settings::effect_model& params = values.model;
  platform::canvas source, target;
  platform::canvas inside{59, 44, platform::colors::yellow};
  platform::canvas outside{59, 44, platform::colors::red};
  render::depth_cache cache;
  serving how = serving::never;
  int threads = 1;

  void run(bool full) {
    if (target.width() != source.width() || target.height() != source.height())
      target.reset(source.width(), source.height(), platform::colors::white);
    serving_progress progress(how);
    const render::render_inputs in = render::inputs_of(params, source, inside, outside);
    render::paint_output_background(target, params.background_color);
    const render::pass_result r =
        render::render_pass(full ? render::pass_kind::full : render::pass_kind::replay, in, cache, target, progress,
                            threads);
    if (r.status == render::pass_status::stopped) std::abort();  // a broken cache still paints every pixel
  }
  double pixels() const { return double(source.width()) * source.height(); }
};

// The wall time of one call of f, in nanoseconds.
template <typename F>
double timed_ns(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// What each benchmark measured, by name, for the ratios printed at the end.
inline std::map<std::string, double>& results() {
  static std::map<std::string, double> r;
  return r;
}

}  // namespace bench
