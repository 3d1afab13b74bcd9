// Times the render pass on a window-sized source raster: a full pass (edge
// depth search and depth cache) and a replay pass (depths from the cache),
// each with the event loop served three ways: not at all (a no-op), at every
// call (processEvents), and as the window serves it (the application
// object's process_messages, which dispatches at most every 2 ms). Reports
// nanoseconds per raster pixel.
#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "bench/bench_params.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "render/dist_data.h"
#include "render/effect_params.h"
#include "render/render_pass.h"
#include "render/source_raster.h"
#include "render/text_comparer.h"

namespace {

constexpr int raster_width = 2000, raster_height = 500;
const platform::t_font_spec font{"Arial", 200, platform::fsBold, platform::clBlack};
const QString text = QStringLiteral("Titlora!");

// The engine state of one window, with a render turned on.
struct t_scene {
  render::t_effect_params params;
  platform::t_canvas source{raster_width, raster_height};
  platform::t_canvas target{raster_width, raster_height};
  platform::t_canvas inside{59, 44, platform::clYellow};
  platform::t_canvas outside{59, 44, platform::clRed};
  render::t_text_comparer comparer;
  render::t_dist_data dist;
  render::t_text_bounds bounds;
  bool rendering = false;
  int serve = 0;  // 0 never, 1 processEvents at every call, 2 the window's way

  t_scene() {
    bench::use_benchmark_effect(params);
    render::paint_source_raster(source, text, font);
  }

  void run(bool full) {
    rendering = true;
    render::t_render_context ctx{params, source, target, inside, outside, comparer, dist, bounds, rendering,
                                 [this] {
                                   if (serve == 1) QCoreApplication::processEvents();
                                   if (serve == 2) platform::t_application::instance()->process_messages();
                                 },
                                 [this] { rendering = false; },
                                 [this] { rendering = false; }};
    render::paint_output_background(target, params.background_color);
    render::render_effect(full, ctx);
    if (rendering) std::abort();  // the pass did not complete
  }
};

// Times one pass, adding its wall time to ns.
template <typename F>
void timed(double& ns, F&& pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void set_counters(benchmark::State& state, const t_scene& scene, double ns) {
  int text = 0;
  for (int y = 0; y < raster_height; ++y)
    for (int x = 0; x < raster_width; ++x) text += scene.source.pixel(x, y) != platform::clSilver;
  const double passes = double(state.iterations());
  state.counters["ns_per_pixel"] = ns / passes / (double(raster_width) * raster_height);
  state.counters["ns_per_text_pixel"] = ns / passes / text;
  state.counters["text_pixels"] = text;
}

void BM_FullPass(benchmark::State& state) {
  t_scene scene;
  scene.serve = static_cast<int>(state.range(0));
  double ns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    render::paint_source_raster(scene.source, text, font);  // erases the codes of the last pass
    state.ResumeTiming();
    timed(ns, [&] { scene.run(true); });
  }
  set_counters(state, scene, ns);
}

void BM_ReplayPass(benchmark::State& state) {
  t_scene scene;
  scene.serve = static_cast<int>(state.range(0));
  scene.run(true);
  double ns = 0;
  for (auto _ : state) timed(ns, [&] { scene.run(false); });
  set_counters(state, scene, ns);
}

}  // namespace

BENCHMARK(BM_FullPass)->ArgName("serve")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayPass)->ArgName("serve")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::t_application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
