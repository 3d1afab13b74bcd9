// The picture encoders on a 4096 x 2048 title: the bitmap and the PNG
// written directly, against Qt's writers, and the PNG on every core.
// Prints the ratios to the bitmap and the PNG's size against Qt's.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "platform/bands.h"
#include "platform/image_encoder.h"

namespace {

// Painted on the first call and shared from then on, so each encoder gets the same pixels. Drawing
// text needs the QGuiApplication that main makes before it runs the benchmarks.
const QImage& title() {
  static const QImage img = [] {
    QImage i(4096, 2048, QImage::Format_RGB32);
    i.fill(qRgb(192, 192, 192));
    QPainter p(&i);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(900);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 0));
    p.drawText(i.rect(), Qt::AlignCenter, QStringLiteral("Titlora!"));
    return i;
  }();
  return img;
}

// Keyed by the full benchmark name, such as "BM_Png", while bytes() is keyed by the short name
// given to measure, such as "png".
std::map<std::string, double>& ms() {
  static std::map<std::string, double> m;
  return m;
}
std::map<std::string, double>& bytes() {
  static std::map<std::string, double> m;
  return m;
}

template <class F>
void measure(benchmark::State& state, const std::string& name, F&& encode) {
  QByteArray out;
  for (auto _ : state) {
    out = encode();
    benchmark::DoNotOptimize(out.data());
  }
  // The library may call a benchmark several times while it settles the iteration count; each call
  // overwrites the entry with the size of its last encoding.
  bytes()[name] = double(out.size());
  (void)name;
}

QByteArray qt(const char* kind, const QImage& img) {
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  QImageWriter(&buf, kind).write(img);
  return b;
}

void BM_Bmp(benchmark::State& s) { measure(s, "bmp", [] { return platform::encode_bmp(title()); }); }
void BM_QtBmp(benchmark::State& s) {
  // The conversion to RGB888 runs inside the timed lambda, so it counts towards Qt's time.
  measure(s, "qt bmp", [] { return qt("bmp", title().convertToFormat(QImage::Format_RGB888)); });
}
void BM_Png(benchmark::State& s) { measure(s, "png", [] { return platform::encode_png(title(), 1); }); }
void BM_PngEveryCore(benchmark::State& s) {
  measure(s, "png every core", [] { return platform::encode_png(title(), platform::every_core()); });
}
void BM_QtPng(benchmark::State& s) { measure(s, "qt png", [] { return qt("png", title()); }); }

class collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // The time is per iteration, in the unit the benchmark was registered with. All five use
    // milliseconds, so their quotients are plain ratios.
    for (const Run& r : runs) ms()[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_Bmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png)->Unit(benchmark::kMillisecond);
// Wall time counts here, since the main thread's CPU time would miss work done on other threads.
// UseRealTime also adds "/real_time" to the name, which the lookup in main must include.
BENCHMARK(BM_PngEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtPng)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Must come before QGuiApplication, which picks its platform plugin when constructed. The 0
  // keeps a value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // A benchmark that a filter left out counts as 0: with BM_Png alone, png / bmp prints inf and
  // bmp / Qt's bmp prints nan.
  const auto t = [](const char* n) { return ms().count(n) ? ms()[n] : 0.0; };
  std::printf("\nratios (goal: png every core <= 1.3 x bmp; png size <= 1.5 x Qt's)\n");
  std::printf("%-36s %6.2f\n", "bmp / Qt's bmp", t("BM_Bmp") / t("BM_QtBmp"));
  std::printf("%-36s %6.2f\n", "png, one thread / bmp", t("BM_Png") / t("BM_Bmp"));
  std::printf("%-36s %6.2f\n", "png, every core / bmp", t("BM_PngEveryCore/real_time") / t("BM_Bmp"));
  std::printf("%-36s %6.2f\n", "png, one thread / Qt's png", t("BM_Png") / t("BM_QtPng"));
  std::printf("%-36s %6.2f\n", "png size / Qt's png size", bytes()["png"] / bytes()["qt png"]);
  return 0;
}
