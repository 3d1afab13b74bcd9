// Times the render pass on a window-sized source raster: a full pass (edge
// depth search and depth cache) and a replay pass (depths from the cache),
// each with the event loop served three ways: not at all (a no-op), at every
// call (processEvents), and as the window serves it (the application
// object's process_messages, which dispatches at most every 2 ms). Reports
// nanoseconds per raster pixel.
#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "bench/bench_scene.h"
#include "platform/application.h"
#include "render/source_raster.h"

namespace {

using bench::timed_ns;

constexpr int raster_width = 2000, raster_height = 500;
const platform::font_spec font{"Arial", 200, platform::font_style::bold, platform::colors::black};
const QString text = QStringLiteral("Titlora!");

// A window-sized raster of the title.
struct bench_case : bench::scene {
  bench_case() {
    bench::use_benchmark_effect(params);
    source.reset(raster_width, raster_height, platform::colors::silver);
    render::paint_source_raster(source, text, font);
  }
};

void set_counters(benchmark::State& state, const bench_case& scene, double ns) {
  int text = 0;
  for (int y = 0; y < raster_height; ++y)
    for (int x = 0; x < raster_width; ++x) text += scene.source.pixel(x, y) != platform::colors::silver;
  const double passes = double(state.iterations());
  state.counters["ns_per_pixel"] = ns / passes / (double(raster_width) * raster_height);
  state.counters["ns_per_text_pixel"] = ns / passes / text;
  state.counters["text_pixels"] = text;
}

void BM_FullPass(benchmark::State& state) {
  bench_case scene;
  scene.how = static_cast<bench::serving>(state.range(0));
  double ns = 0;
  for (auto _ : state) ns += timed_ns([&] { scene.run(true); });
  set_counters(state, scene, ns);
}

void BM_ReplayPass(benchmark::State& state) {
  bench_case scene;
  scene.how = static_cast<bench::serving>(state.range(0));
  scene.run(true);
  double ns = 0;
  for (auto _ : state) ns += timed_ns([&] { scene.run(false); });
  set_counters(state, scene, ns);
}

}  // namespace

BENCHMARK(BM_FullPass)->ArgName("serve")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayPass)->ArgName("serve")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
