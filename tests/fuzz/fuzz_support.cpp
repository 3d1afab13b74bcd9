#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/save_file.h"
#include "render/model_inputs.h"
#include "render/render_pass.h"

// AddressSanitizer records the stack of every allocation, and a run of a
// harness makes thousands of them through Qt: with 30 frames each that is
// most of a run's time (perf: 35% in the stack depot alone), and grows with
// the depot. Two frames keep a report's allocation sites readable; an
// artifact runs again with ASAN_OPTIONS=malloc_context_size=30 for the whole
// stacks (the environment's options win).
extern "C" const char* __asan_default_options() { return "malloc_context_size=2"; }

// libFuzzer's start-up hook, the same for every harness: each one links
// this file, for its other functions, and so gets the hook from here.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::start_qt(argc, argv);
  return 0;
}

namespace fuzz {

namespace {

QTemporaryDir* scratch_dir() {
  static QTemporaryDir* dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/titlora-fuzz-XXXXXX"));
  return dir;
}

// Qt's debug lines and warnings (a decoder's "setColor: Index out of bound"
// for every bad pixel, a font's fallback) are dropped: a long run would
// write gigabytes of them. Critical and fatal messages are still shown.
// The picture loader's own hook, put in front of this one, still sees the
// warnings it looks for.
void drop_warnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

void start_qt(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(drop_warnings);
  // Scratch files need not reach the disk: a settings save syncs, which on
  // a disk costs more than the rest of a run.
  platform::set_sync_function([](int) { return 0; });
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
  // Truncating drops the tail of a longer earlier input.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::abort();
  }
  return path;
}

platform::canvas render_once(const settings::effect_model& params, platform::canvas& source,
                               const platform::canvas& inside, const platform::canvas& outside) {
  platform::canvas target(source.width(), source.height(), platform::colors::white);
  render::depth_cache cache;
  render::no_progress run_through;
  const render::render_inputs in = render::inputs_of(params, source, inside, outside);
  // The cache outlives both passes, which lets the second replay the depths left by the first.
  for (int pass = 0; pass < 2; ++pass) render::render_strip(in, cache, target, run_through);
  return target;
}

QStringList set_lines(byte_reader& in, const QString& section, int most) {
  QList<settings::setting_key> keys;
  for (const settings::setting_key& k : settings::setting_keys())
    if (k.section == section && k.kind != settings::key_kind::text) keys << k;
  QStringList lines;
  for (int i = 0; i < most && !in.done() && !keys.isEmpty(); ++i) {
    const settings::setting_key& k = keys[in.byte() % keys.size()];
    lines << section + u'/' + k.key + u'=' + QString::number(in.int16());
  }
  return lines;
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
