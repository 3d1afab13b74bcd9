// The full pass against OpenCV's distanceTransform (the exact Euclidean
// transform, DIST_L2 with DIST_MASK_PRECISE, in floats) on the benchmarks'
// 4096 x 2048 mask: both on one thread, then both on every core. The pass
// does more than the transform (it colours every pixel and casts the
// shadow), so a ratio near 1 means the depths cost less than OpenCV's
// transform alone. Prints the two ratios beside their goals.
//
// titlora_opencv_bench --write-mask FILE writes the mask as a PNG, for the
// comparisons that run whole programs (bench/compare.sh).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_mask.h"
#include "bench/bench_scene.h"
#include "cli/headless.h"
#include "platform/application.h"
#include "platform/bands.h"

namespace {

std::map<std::string, double>& ms() {
  static std::map<std::string, double> m;
  return m;
}

struct mask_scene : bench::scene {
  cv::Mat text;  // 255 on text, 0 on background: the transform's input
  mask_scene() {
    cli::load_effective_settings({}, values);
    bench::use_benchmark_effect(params);
    source = bench::make_mask();
    text = cv::Mat(source.height(), source.width(), CV_8UC1);
    const std::uint32_t silver = platform::to_raw(platform::colors::silver);
    for (int y = 0; y < source.height(); ++y) {
      const std::uint32_t* row = source.row(y);
      auto* out = text.ptr<std::uint8_t>(y);
      for (int x = 0; x < source.width(); ++x) out[x] = row[x] == silver ? 0 : 255;
    }
  }
};

mask_scene& scene() {
  static mask_scene s;
  return s;
}

int threads_of(benchmark::State& state) { return state.range(0) ? platform::every_core() : 1; }

void BM_Pass(benchmark::State& state) {
  mask_scene& s = scene();
  s.threads = platform::threads_for(qint64(s.source.width()) * s.source.height(), threads_of(state));
  for (auto _ : state) s.run(true);
  s.threads = 1;
}

void BM_OpenCvDistance(benchmark::State& state) {
  mask_scene& s = scene();
  cv::setNumThreads(threads_of(state));
  cv::Mat distance;
  for (auto _ : state) {
    cv::distanceTransform(s.text, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    benchmark::DoNotOptimize(distance.data);
  }
}

class collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) ms()[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

void print_ratio(const char* what, const std::string& a, const std::string& b, double goal) {
  if (!ms().count(a) || !ms().count(b)) return;
  const double r = ms()[a] / ms()[b];
  std::printf("%-62s %6.2f  goal <= %-5.2f %s  (%.0f / %.0f ms)\n", what, r, goal, r <= goal ? "met" : "NOT MET",
              ms()[a], ms()[b]);
}

}  // namespace

BENCHMARK(BM_Pass)->ArgName("every_core")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvDistance)->ArgName("every_core")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::application app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--write-mask") == 0) return bench::make_mask_image().save(argv[2]) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n");
  print_ratio("pass alone, 1 thread / OpenCV distanceTransform, 1 thread", "BM_Pass/every_core:0/real_time",
              "BM_OpenCvDistance/every_core:0/real_time", 1.1);
  print_ratio("pass alone, every core / OpenCV distanceTransform, every core", "BM_Pass/every_core:1/real_time",
              "BM_OpenCvDistance/every_core:1/real_time", 1.5);
  return 0;
}
