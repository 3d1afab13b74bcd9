// titlora-render: renders a title as the Titlora window does, with no
// display. Exit status 0 when the image is written, 1 when it cannot be made
// or written, 2 for a command line that cannot be run.
#include <cstdio>
#include <exception>

#include <QGuiApplication>

#include "cli/headless.h"
#include "cli/image_output.h"
#include "cli/options.h"
#include "settings/settings_file.h"

namespace {

int run(const cli::t_options& options) {
  settings::settings_values holders;
  cli::load_effective_settings(options, holders);
  if (options.print_settings) {
    std::fputs(settings::settings_text(holders).toUtf8().constData(), stdout);
    return 0;
  }
  cli::write_image(cli::render_title(options, holders), options.output, options.kind);
  return 0;
}

// The program reports its own errors; Qt's notes about its environment
// (a missing runtime directory and the like) are not the user's business.
void quiet_notes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "titlora-render: %s\n", message.toLocal8Bit().constData());
}

void say(const QString& message) {
  std::fprintf(stderr, "titlora-render: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

// The one place where errors become messages and exit codes.
int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  cli::t_options options;
  try {
    options = cli::parse_options(args);
  } catch (const cli::usage_error& e) {
    say(QString::fromStdString(e.what()));
    std::fputs(cli::usage_text, stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(cli::usage_text, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("titlora-render %s\n", TITLORA_VERSION);
    return 0;
  }

  // No display: Qt's offscreen platform serves fonts and images alike.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quiet_notes);
  QGuiApplication app(argc, argv);
  try {
    return run(options);
  } catch (const cli::usage_error& e) {
    say(QString::fromStdString(e.what()));
    std::fputs(cli::usage_text, stderr);
    return 2;
  } catch (const std::exception& e) {
    say(QString::fromUtf8(e.what()));
    return 1;
  }
}
