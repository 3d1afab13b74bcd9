#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "render/dist_data.h"
#include "render/render_pass.h"
#include "render/text_comparer.h"

namespace fuzz {

namespace {

QTemporaryDir* scratch_dir() {
  static QTemporaryDir* dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/titlora-fuzz-XXXXXX"));
  return dir;
}

}  // namespace

void start_qt(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt keeps references to argc and argv for the application's lifetime.
  static QGuiApplication* app = new QGuiApplication(*argc, *argv);
  (void)app;
  if (!scratch_dir()->isValid()) {
    std::fprintf(stderr, "no scratch directory\n");
    std::abort();
  }
  // The directory goes when the process exits normally.
  std::atexit([] { delete scratch_dir(); });
}

void serve_events() { QCoreApplication::processEvents(); }

QString scratch_path(const QString& name) { return scratch_dir()->filePath(name); }

QString scratch_file(const QString& name, const std::uint8_t* data, std::size_t size) {
  const QString path = scratch_path(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::abort();
  }
  return path;
}

platform::t_canvas render_once(const render::t_effect_params& params, platform::t_canvas& source,
                               const platform::t_canvas& inside, const platform::t_canvas& outside) {
  platform::t_canvas target(source.width(), source.height(), platform::clWhite);
  render::t_text_comparer comparer;
  render::t_dist_data dist;
  render::t_text_bounds bounds;
  bool rendering = true;
  // As the window does: a render after a broken depth cache is a full pass.
  const auto stop = [&] {
    comparer.first = true;
    rendering = false;
  };
  const auto done = [&rendering] { rendering = false; };
  render::t_render_context ctx{params, source,   target, inside, outside, comparer, dist,
                               bounds, rendering, [] {}, stop,   done};
  for (int pass = 0; pass < 2; ++pass) {
    rendering = true;
    render::paint_output_background(target, params.background_color);
    render::render_effect(comparer.get_first(), ctx);
  }
  return target;
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
