// The style pass against the classic full pass, side by side in one run:
//   - the default title, Smooth=1 with one stroke (goal: <= 2x the classic);
//   - every effect at once (two strokes, outer glow 12, blur 8, inner bevel
//     6) on the 4096 x 2048 benchmark mask (goal: <= 2x on one thread,
//     <= 1.5x with both on every core);
//   - the peak memory of one render of the mask, with every effect and
//     with every layer style besides (goal: <= 2x);
//   - the cases whose cost once grew with an effect's size or the
//     outline's detail, each against its smallest-size twin (goal: <= 2x).
// The classic pass runs with the fast depth provider, as the window's full
// pass does. The style pass's time is from its letters on (the mask's
// coverage, the title's outline from the font, which is timed apart as the
// classic pass's drawn source raster is left out) and makes the one opaque
// picture the classic pass makes. Single-threaded, and the mask once more
// with both passes on every core.
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <benchmark/benchmark.h>

#include "bench/bench_mask.h"
#include "bench/bench_scene.h"
#include "cli/headless.h"
#include "platform/bands.h"
#include "platform/application.h"
#include "platform/large_pages.h"
#include "render/color_ramp.h"
#include "render/render_pass.h"
#include "render/scaled_inputs.h"
#include "render/source_raster.h"
#include "render/style/layers.h"
#include "render/style/style_pass.h"
#include "render/style/text_coverage.h"
#include "render/swatch.h"

namespace {

using bench::results;
using bench::timed_ns;

using platform::canvas;
namespace st = render::style;


struct scene : bench::scene {
  canvas pristine;
  st::coverage_raster coverage;  // the mask's
  st::letter_outline letters;    // the title's
  st::style_inputs style;
  st::style_output out;

  // kind 0: the default title; 1: the mask with every effect; 2: the same
  // with every layer style besides.
  explicit scene(int kind) {
    const bool mask = kind >= 1;
    cli::load_effective_settings({}, values);
    if (mask) {
      bench::use_benchmark_effect(params);
      pristine = bench::make_mask();
      coverage = st::coverage_from_canvas(pristine);
    } else {
      const QSize size = cli::auto_strip_size(params, values.text);
      pristine = canvas(size.width(), size.height(), platform::colors::silver);
      render::paint_source_raster(pristine, values.text, params.font);
      bool fits = false;
      letters = st::text_outline(values.text, params.font, size.width(), size.height(), fits);
    }
    source = pristine;
    settings::style_params sp;
    sp.smooth = 1;
    sp.stroke_width[0] = 3;
    sp.stroke_color[0] = 0x202020;
    if (mask) {
      sp.stroke_width[1] = 2, sp.stroke_color[1] = 0xFFFFFF;
      sp.outer_glow_size = 12;
      sp.shadow_blur = 8;
      sp.bevel_style = settings::bevel_style::inner, sp.bevel_size = 6;
    }
    if (kind == 2) {
      // An inside stroke of the gradient and a centred one, satin, inner
      // shadow, gradient overlay, contours and blend modes, a five-stop
      // radial fill.
      sp.stroke_width[2] = 3, sp.stroke_position[2] = 2, sp.stroke_fill[2] = 1;
      sp.stroke_position[1] = 1;
      sp.inner_glow_size = 5, sp.inner_glow_contour = 5, sp.inner_glow_blend = 2;
      sp.outer_glow_contour = 4, sp.outer_glow_blend = 2;
      sp.shadow_contour = 3, sp.shadow_blend = 1;
      sp.inner_shadow_size = 8, sp.inner_shadow_choke = 20;
      sp.satin_size = 10, sp.satin_distance = 6;
      sp.bevel_contour = 5, sp.highlight_blend = 4, sp.shade_blend = 3;
      sp.inside_gradient = 1, sp.gradient_style = 1;
      sp.gradient_stops = QStringLiteral("0:0x90F8FF,25:0x40D0FF,50:0x2080FF,75:0x4030D8,100:0x602080");
      sp.gradient_overlay = 1, sp.gradient_overlay_opacity = 30, sp.gradient_overlay_blend = 3;
    }
    style = render::style_inputs_of(params, sp, inside, outside);
    if (mask)
      style.coverage = &coverage;
    else
      style.outline = &letters;
    out.want_argb = false;  // the window's picture, as the classic pass makes
  }

  void classic() { run(true); }

  void styled() {
    render::no_progress p;
    if (st::style_pass(style, p, out).status != st::style_status::completed) std::abort();
  }
};

scene& get(int kind) {
  static scene title(0), big(1), layered(2);
  return kind == 2 ? layered : kind == 1 ? big : title;
}


std::string name(int kind) { return kind == 2 ? "mask layers" : kind == 1 ? "mask" : "title"; }

// range(1): the threads, 0 for every core.
int threads_of(const benchmark::State& state) {
  return state.range(1) > 0 ? int(state.range(1)) : platform::every_core();
}
std::string cores(const benchmark::State& state) { return state.range(1) == 1 ? "" : ", every core"; }

// Each measure's best repetition: on a shared machine a repetition that
// others' work slowed says nothing of the pass.
void keep_best(const std::string& key, double ns) {
  auto& r = results();
  r[key] = r.count(key) ? std::min(r[key], ns) : ns;
}

void BM_Classic(benchmark::State& state) {
  scene& s = get(state.range(0));
  s.threads = threads_of(state);
  double ns = 0;
  for (auto _ : state) ns += timed_ns([&] { s.classic(); });
  keep_best("classic " + name(state.range(0)) + cores(state), ns / double(state.iterations()));
  s.threads = 1;
}

void BM_Style(benchmark::State& state) {
  scene& s = get(state.range(0));
  s.style.threads = threads_of(state);
  double ns = 0;
  for (auto _ : state) ns += timed_ns([&] { s.styled(); });
  keep_best("style " + name(state.range(0)) + cores(state), ns / double(state.iterations()));
  s.style.threads = 1;
}

// The distance field alone, at the reach the pass asks of it.
void BM_Field(benchmark::State& state) {
  scene& s = get(state.range(0));
  const st::field_reach reach = st::layers(s.style).field_reach_needed();
  double ns = 0;
  for (auto _ : state) {
    st::signed_distance field;
    render::no_progress p;
    ns += timed_ns([&] {
      if (state.range(0))
        field.build(s.coverage, reach, p);
      else
        field.build(s.letters, reach, p);
    });
  }
  keep_best("field " + name(state.range(0)), ns / double(state.iterations()));
}

// The cases whose cost once grew with an effect's size, each beside its
// twin with the effect at its smallest: a 1024 x 1024 square mask at
// --scale 8 (an 8192 x 8192 picture) with the shadow blurred by range(0).
void BM_ShadowBlur(benchmark::State& state) {
  static const st::coverage_raster square = [] {
    st::coverage_raster c;
    c.width = c.height = 1024, c.scale = 1;
    c.pixels.assign(std::size_t(c.width) * std::size_t(c.height), 0);
    for (int y = 256; y < 768; ++y)
      for (int x = 256; x < 768; ++x) c.pixels[std::size_t(y) * 1024 + std::size_t(x)] = 255;
    return render::magnified(c, 8);
  }();
  st::style_inputs in = get(true).style;
  in.coverage = &square;
  in.shadowing = true;
  in.style = settings::style_params{};
  in.style.shadow_blur = int(state.range(0)) * 8;
  double ns = 0;
  for (auto _ : state) {
    st::style_output out;
    out.want_argb = false;
    render::no_progress p;
    ns += timed_ns([&] { st::style_pass(in, p, out); });
  }
  keep_best("shadow blur " + std::to_string(state.range(0)), ns / double(state.iterations()));
}

// The costs that once grew with the effects' size and the outline's detail,
// each against the same picture with the effect at its smallest size: a
// checkerboard of 1-pixel squares (an outline of two million segments,
// every pixel within reach of thousands of them) with one stroke of 100
// and of 1, four of each, and 2048 x 2048; and a title of one letter with
// 450 stacked marks (U+0489, 901 bytes) with a stroke of 3 and of 1, its
// time per side of the outline against 45 marks', and against the letter
// with one mark. Smooth = 1, one thread; the checkerboards' style pass
// alone, from its letters.
struct big_case {
  int size, strokes, width;
};
const big_case big_cases[] = {{1024, 1, 100}, {1024, 1, 1}, {1024, 4, 100}, {1024, 4, 1}, {2048, 1, 100}, {2048, 1, 1}};

std::string big_name(const big_case& c) {
  return "checkerboard " + std::to_string(c.size) + ", " + std::to_string(c.strokes) + " x stroke " +
         std::to_string(c.width);
}

void BM_Checkerboard(benchmark::State& state) {
  const big_case& c = big_cases[state.range(0)];
  st::coverage_raster cov;
  cov.width = cov.height = c.size;
  cov.pixels.resize(std::size_t(c.size) * std::size_t(c.size));
  for (int y = 0; y < c.size; ++y)
    for (int x = 0; x < c.size; ++x) cov.pixels[std::size_t(y) * std::size_t(c.size) + std::size_t(x)] = (x + y) % 2 ? 0 : 255;
  st::style_inputs in;
  in.coverage = &cov;
  in.style.smooth = 1;
  for (int k = 0; k < c.strokes; ++k) in.style.stroke_width[k] = c.width, in.style.stroke_color[k] = 0x202020 + k;
  double ns = 0;
  for (auto _ : state) {
    st::style_output out;
    out.want_argb = false;
    render::no_progress p;
    ns += timed_ns([&] {
      if (st::style_pass(in, p, out).status != st::style_status::completed) std::abort();
    });
  }
  keep_best(big_name(c), ns / double(state.iterations()));
}

// range(0) marks over the letter, range(1) the stroke's width. The time is
// from the text: its outline from the font, then the pass. Each case's
// sides, the polygons' as the font gives them (a contour drawn k times
// counted k times), are kept for the time per side.
std::string marks_name(int marks, int width) {
  return "marks " + std::to_string(marks) + ", stroke " + std::to_string(width);
}
std::map<std::string, double>& sides_of_case() {
  static std::map<std::string, double> sides;
  return sides;
}

void BM_StackedMarks(benchmark::State& state) {
  const int marks = int(state.range(0)), width = int(state.range(1));
  settings::settings_values values;
  cli::load_effective_settings({}, values);
  values.text = QString("a") + QString(marks, QChar(0x0489));
  const QSize size = cli::auto_strip_size(values.model, values.text);
  settings::style_params sp;
  sp.smooth = 1;
  sp.stroke_width[0] = width, sp.stroke_color[0] = 0x202020;
  const platform::canvas inside{59, 44, platform::colors::yellow}, outside{59, 44, platform::colors::red};
  double ns = 0;
  std::size_t sides = 0;
  for (auto _ : state) {
    ns += timed_ns([&] {
      bool fits = false;
      const st::letter_outline letters =
          st::text_outline(values.text, values.model.font, size.width(), size.height(), fits);
      st::style_inputs in = render::style_inputs_of(values.model, sp, inside, outside);
      in.outline = &letters;
      st::style_output out;
      out.want_argb = false;
      render::no_progress p;
      if (st::style_pass(in, p, out).status != st::style_status::completed) std::abort();
      sides = 0;
      for (std::size_t c = 0; c < letters.contours.size(); ++c)
        sides += letters.contours[c].size() * std::size_t(letters.count(c));
    });
  }
  keep_best(marks_name(marks, width), ns / double(state.iterations()));
  sides_of_case()[marks_name(marks, width)] = double(sides);
}

// The title's outline from the font, which the style pass takes as the
// classic pass takes the drawn source raster.
void BM_TextOutline(benchmark::State& state) {
  scene& s = get(false);
  double ns = 0;
  bool fits = false;
  for (auto _ : state)
    ns += timed_ns([&] {
      benchmark::DoNotOptimize(
          st::text_outline(s.values.text, s.params.font, s.source.width(), s.source.height(), fits));
    });
  keep_best("outline title", ns / double(state.iterations()));
}

// The outline from the font and then the pass, one after the other, as the
// window's live preview renders a title at each key: what text shaping
// leaves behind for the pass is part of its cost (kernels.h,
// clear_upper_halves).
void BM_OutlineAndStyle(benchmark::State& state) {
  scene& s = get(false);
  double ns = 0;
  for (auto _ : state)
    ns += timed_ns([&] {
      bool fits = false;
      const st::letter_outline letters =
          st::text_outline(s.values.text, s.params.font, s.source.width(), s.source.height(), fits);
      st::style_inputs in = s.style;
      in.outline = &letters;
      render::no_progress p;
      if (st::style_pass(in, p, s.out).status != st::style_status::completed) std::abort();
    });
  keep_best("outline and style title", ns / double(state.iterations()));
}

// The process's resident memory and its peak, in KiB; the peak is reset by
// writing 5 to clear_refs.
long status_kib(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  return -1;
}
// The picture's bytes in a line, so that two builds can be compared.
std::uint64_t digest(const st::style_pixels& pixels) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (std::uint32_t p : pixels)
    for (int k = 0; k < 4; ++k) h = (h ^ ((p >> (8 * k)) & 0xFF)) * 1099511628211ull;
  return h;
}

// The peak resident memory of f, run once in a child process of its own,
// above what the child held when f began, in KiB; f's result (a digest)
// comes back with it. Each pass is so measured from the same start,
// whatever the allocator kept from the benchmarks before it: in this
// process that made the measure depend on which benchmarks had run.
struct peak {
  long kib = -1;
  std::uint64_t result = 0;
};
peak peak_of(const std::function<std::uint64_t()>& f) {
  int fd[2];
  if (pipe(fd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = status_kib("VmRSS:");
    peak p;
    p.result = f();
    p.kib = status_kib("VmHWM:") - before;
    const bool sent = write(fd[1], &p, sizeof p) == sizeof p;
    _exit(sent ? 0 : 1);
  }
  close(fd[1]);
  peak p;
  if (pid < 0 || read(fd[0], &p, sizeof p) != sizeof p) p = {};
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return p;
}

// Lets go every array of T the passes kept for the next pass.
template <class T>
void drop_spare_arrays() {
  while (platform::spare_arrays<T>::take((std::size_t(2) << 20) / sizeof(T)).capacity() > 0) {
  }
}

void print_ratio(const char* what, const std::string& a, const std::string& b, const char* goal) {
  const auto& r = results();
  if (!r.count(a) || !r.count(b)) return;
  std::printf("%-52s %6.2f  (%.2f / %.2f ms)  goal %s\n", what, r.at(a) / r.at(b), r.at(a) / 1e6, r.at(b) / 1e6,
              goal);
}

}  // namespace

// The title's passes take a fraction of a millisecond, which a neighbour's
// burst of work can double: each is repeated and its best repetition kept
// (keep_best). The mask's are repeated three times for another reason: a
// pass over 0.5 s is timed once, its first run in the process, which
// faults in every page it touches, while a quicker one (the classic) is
// timed over the runs after the framework's first; the best of three times
// both alike.
BENCHMARK(BM_Classic)->ArgNames({"mask", "threads"})->Args({0, 1})->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Style)->ArgNames({"mask", "threads"})->Args({0, 1})->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Field)->ArgName("mask")->Arg(0)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOutline)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineAndStyle)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Classic)->ArgNames({"mask", "threads"})->Args({1, 1})->Args({1, 0})->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Style)->ArgNames({"mask", "threads"})->Args({1, 1})->Args({1, 0})->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Style)->ArgNames({"mask", "threads"})->Args({2, 1})->Args({2, 0})->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Field)->ArgName("mask")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Checkerboard)->DenseRange(0, 5)->Iterations(1)->Repetitions(2)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackedMarks)->ArgNames({"marks", "stroke"})->Args({450, 3})->Args({450, 1})->Args({45, 3})->Args({1, 3})->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowBlur)->ArgName("blur")->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // One render of the mask each, with every buffer it needs made inside:
  // the classic pass's source copy, output strip and depth cache, the
  // style pass's coverage raster and its output.
  // What the benchmarks left is let go first, the arrays the passes keep
  // for the next one too (the field's: a child would find them made), and
  // the allocator's free memory handed back, so that neither child starts
  // with room to reuse; and large blocks are mapped afresh whatever the
  // benchmarks freed (glibc raises its threshold for mapping as large
  // blocks are freed).
  get(2).out = {};
  scene& s = get(true);
  s.out = {};
  s.source = {};
  s.target = {};
  s.cache = render::depth_cache{};
  drop_spare_arrays<std::int32_t>();
  drop_spare_arrays<float>();
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  malloc_trim(0);
  const peak classic = peak_of([&] {
    s.source = s.pristine;
    s.target.reset(s.source.width(), s.source.height(), platform::colors::white);
    s.classic();
    return std::uint64_t(0);
  });
  // The style pass's render of a scene's mask, its peak and digest.
  const auto style_peak = [&](int kind) {
    return peak_of([&] {
      st::coverage_raster cov = st::coverage_from_canvas(s.pristine);
      st::style_inputs in = get(kind).style;
      in.coverage = &cov;
      st::style_output out;
      out.want_argb = false;  // one picture, as the classic pass makes
      render::no_progress p;
      st::style_pass(in, p, out);
      return digest(out.rgb);
    });
  };
  const peak style = style_peak(1), layered = style_peak(2);
  const long classic_kib = classic.kib, style_kib = style.kib, layered_kib = layered.kib;
  const std::uint64_t mask_digest = style.result;

  std::printf("\nratios\n");
  print_ratio("default title, Smooth=1, one stroke / classic", "style title", "classic title", "<= 2");
  print_ratio("  the text's outline from the font, then the pass", "outline and style title", "classic title", "");
  print_ratio("  of which the distance field", "field title", "classic title", "");
  print_ratio("mask, every effect / classic", "style mask", "classic mask", "<= 2");
  print_ratio("  of which the distance field", "field mask", "classic mask", "");
  print_ratio("mask, every effect / classic, both on every core", "style mask, every core", "classic mask, every core",
              "<= 1.5");
  print_ratio("mask, every layer style too / classic", "style mask layers", "classic mask", "<= 2");
  print_ratio("  both on every core", "style mask layers, every core", "classic mask, every core", "<= 1.5");
  print_ratio("square mask at --scale 8, Shadow Blur 100 / Blur 1", "shadow blur 100", "shadow blur 1", "<= 2");
  for (std::size_t k = 0; k + 1 < std::size(big_cases); k += 2)
    print_ratio(("  " + big_name(big_cases[k]) + " / its stroke of 1").c_str(), big_name(big_cases[k]),
                big_name(big_cases[k + 1]), "<= 2");
  print_ratio("  a letter with 450 stacked marks, stroke 3 / stroke 1", marks_name(450, 3), marks_name(450, 1), "<= 2");
  {
    // Linear in the outline's sides: the time per side the same with ten
    // times the marks (below 1: the repeated mark costs less than its share).
    const std::string a = marks_name(450, 3), b = marks_name(45, 3);
    auto& r = results();
    const auto& sides = sides_of_case();
    if (r.count(a) && r.count(b) && sides.count(a) && sides.count(b))
      std::printf("%-52s %6.2f  (%.2f / %.2f us a thousand sides)  goal <= 1\n", "    time per side, 450 marks / 45",
                  (r.at(a) / sides.at(a)) / (r.at(b) / sides.at(b)), r.at(a) / sides.at(a), r.at(b) / sides.at(b));
  }
  print_ratio("    450 marks / the letter with one (a smaller outline)", marks_name(450, 3), marks_name(1, 3), "");
  std::printf("%-52s %6.2f  (%ld / %ld MiB)  goal <= 2\n", "peak memory, mask: style / classic",
              double(style_kib) / double(classic_kib), style_kib / 1024, classic_kib / 1024);
  std::printf("%-52s %6.2f  (%ld / %ld MiB)  goal <= 2\n", "peak memory, mask, every layer style too / classic",
              double(layered_kib) / double(classic_kib), layered_kib / 1024, classic_kib / 1024);
  std::printf("digests: title %016llx, mask %016llx, mask layers %016llx\n",
              static_cast<unsigned long long>(digest(get(false).out.rgb)), static_cast<unsigned long long>(mask_digest),
              static_cast<unsigned long long>(layered.result));
  return 0;
}
