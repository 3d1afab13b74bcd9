// Times the full pass with the fast depth provider, the replay pass, and, as
// a yardstick, an exact Euclidean distance transform of the same raster
// (Felzenszwalb and Huttenlocher's lower envelope of parabolas, written
// plainly, in doubles). Two rasters: a 4096 x 2048 mask, 35% text in strokes
// up to 80 pixels thick, at max_edge_width 33; and the default title as the
// headless renderer draws it. Single-threaded; ns per raster pixel. After the
// run the ratios to the yardstick are printed, and that of the window's pass
// (serving the event loop) to the headless one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <QImage>
#include <benchmark/benchmark.h>

#include "bench/bench_mask.h"
#include "bench/bench_scene.h"
#include "platform/bands.h"
#include "cli/headless.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "render/render_pass.h"
#include "render/source_raster.h"

namespace {

using bench::results;
using bench::timed_ns;

using platform::canvas;


// The default title at the strip size the headless renderer chooses.
canvas make_default_title(const settings::settings_values& values) {
  const QSize size = cli::auto_strip_size(values.model, values.text);
  canvas c(size.width(), size.height(), platform::colors::silver);
  render::paint_source_raster(c, values.text, values.model.font);
  return c;
}

// The squared distance from every pixel to the nearest background pixel.
class yardstick {
 public:
  void run(const canvas& source) {
    const int w = source.width(), h = source.height();
    const int n = std::max(w, h);
    f_.resize(n);
    d_.resize(n);
    v_.resize(n);
    z_.resize(n + 1);
    out_.resize(std::size_t(w) * h);
    const std::uint32_t silver = platform::to_raw(platform::colors::silver);
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) f_[y] = source.row(y)[x] == silver ? 0 : inf;
      transform_1d(h);
      for (int y = 0; y < h; ++y) out_[std::size_t(y) * w + x] = d_[y];
    }
    for (int y = 0; y < h; ++y) {
      double* row = out_.data() + std::size_t(y) * w;
      for (int x = 0; x < w; ++x) f_[x] = row[x];
      transform_1d(w);
      for (int x = 0; x < w; ++x) row[x] = d_[x];
    }
  }
  double at(std::size_t i) const { return out_[i]; }

 private:
  static constexpr double inf = 1e20;

  // d(q) = min over p of (q - p)^2 + f(p).
  void transform_1d(int n) {
    int k = 0;
    v_[0] = 0;
    z_[0] = -inf;
    z_[1] = inf;
    for (int q = 1; q < n; ++q) {
      double s = ((f_[q] + double(q) * q) - (f_[v_[k]] + double(v_[k]) * v_[k])) / (2.0 * q - 2.0 * v_[k]);
      while (s <= z_[k]) {
        --k;
        s = ((f_[q] + double(q) * q) - (f_[v_[k]] + double(v_[k]) * v_[k])) / (2.0 * q - 2.0 * v_[k]);
      }
      ++k;
      v_[k] = q;
      z_[k] = s;
      z_[k + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
      while (z_[k + 1] < q) ++k;
      d_[q] = double(q - v_[k]) * (q - v_[k]) + f_[v_[k]];
    }
  }

  std::vector<double> f_, d_, z_, out_;
  std::vector<int> v_;
};

// The title with the default settings, or the mask with the benchmark's
// effect.
struct bench_case : bench::scene {
  explicit bench_case(bool mask) {
    cli::load_effective_settings({}, values);
    if (mask) {
      bench::use_benchmark_effect(params);
      source = bench::make_mask();
    } else {
      source = make_default_title(values);
    }
  }
};

bench_case& scene(bool mask) {
  static bench_case title(false), big(true);
  return mask ? big : title;
}


void report(benchmark::State& state, const std::string& key, double ns, double pixels) {
  const double per_pixel = ns / double(state.iterations()) / pixels;
  state.counters["ns_per_pixel"] = per_pixel;
  results()[key] = per_pixel;
}

std::string raster_name(bool mask) { return mask ? "mask" : "title"; }

void BM_Yardstick(benchmark::State& state) {
  bench_case& s = scene(state.range(0));
  yardstick edt;
  double ns = 0;
  for (auto _ : state) {
    ns += timed_ns([&] { edt.run(s.source); });
    benchmark::DoNotOptimize(edt.at(0));
  }
  report(state, "edt " + raster_name(state.range(0)), ns, s.pixels());
}

void BM_FullPass(benchmark::State& state) {
  bench_case& s = scene(state.range(0));
  s.how = state.range(1) ? bench::serving::as_window : bench::serving::never;
  double ns = 0;
  for (auto _ : state) ns += timed_ns([&] { s.run(true); });
  report(state, std::string(state.range(1) ? "window " : "") + "full " + raster_name(state.range(0)), ns, s.pixels());
}

// The full pass in bands of rows on every core.
void BM_FullPassEveryCore(benchmark::State& state) {
  bench_case& s = scene(state.range(0));
  s.how = bench::serving::never;
  s.threads = platform::threads_for(qint64(s.source.width()) * s.source.height(), platform::every_core());
  double ns = 0;
  for (auto _ : state) ns += timed_ns([&] { s.run(true); });
  s.threads = 1;
  report(state, "every core full " + raster_name(state.range(0)), ns, s.pixels());
}

void BM_ReplayPass(benchmark::State& state) {
  bench_case& s = scene(state.range(0));
  s.how = bench::serving::never;
  s.run(true);
  double ns = 0;
  for (auto _ : state) ns += timed_ns([&] { s.run(false); });
  report(state, "replay " + raster_name(state.range(0)), ns, s.pixels());
}

void print_ratio(const char* what, const std::string& a, const std::string& b) {
  const auto& r = results();
  if (!r.count(a) || !r.count(b)) return;
  std::printf("%-44s %6.2f  (%.2f / %.2f ns per pixel)\n", what, r.at(a) / r.at(b), r.at(a), r.at(b));
}

}  // namespace

BENCHMARK(BM_Yardstick)->ArgName("mask")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullPass)->ArgNames({"mask", "window"})->Args({1, 0})->Args({1, 1})->Args({0, 0})->Args({0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullPassEveryCore)->ArgName("mask")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplayPass)->ArgName("mask")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nratios (goal: full <= 2, replay <= 1, window <= 1.25)\n");
  for (const char* raster : {"mask", "title"}) {
    const std::string r = raster;
    print_ratio(("full pass / EDT, " + r).c_str(), "full " + r, "edt " + r);
    print_ratio(("replay pass / EDT, " + r).c_str(), "replay " + r, "edt " + r);
    print_ratio(("window's full pass / headless, " + r).c_str(), "window full " + r, "full " + r);
    print_ratio(("full pass, every core / one thread, " + r).c_str(), "every core full " + r, "full " + r);
  }
  return 0;
}
