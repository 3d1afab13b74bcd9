// titlora-render: renders a title as the Titlora window does, with no
// display. Exit status 0 when the image is written, 1 when it cannot be made
// or written, 2 for a command line that cannot be run.
//
// Arguments are the program's alone: the toolkit is started from a command
// line of the program's name only, so that no argument ("-platform",
// "-display", ...) is ever taken as one of its options. File names keep the
// bytes they were given (platform/local_file.h), in the files opened and in
// the messages.
#include <cstdio>
#include <exception>

#include <QGuiApplication>

#include "cli/headless.h"
#include "cli/image_output.h"
#include "cli/jobs.h"
#include "cli/options.h"
#include "cli/serve.h"
#include "platform/bands.h"
#include "platform/error.h"
#include "platform/local_file.h"
#include "platform/standard_streams.h"
#include "settings/settings_file.h"
#include "titlora_version.h"

namespace {

// A byte of an argument that is not UTF-8 belongs in a file name; in a
// text or a setting it stands for U+FFFD, as it did before file names kept
// their bytes.
QString as_text(const QString& s) {
  const QByteArray bytes = platform::local_file_name(s);
  return QString::fromUtf8(bytes);
}

// A message on standard error, its control characters written as
// --print-settings writes them: a name given with an escape sequence in it
// must not change what the terminal shows.
void say(const char* message) {
  std::fprintf(stderr, "titlora-render: %s\n", platform::escape_controls(message).constData());
}

void check_input(const QString& what, const QString& file) { platform::require_readable_file(what, file); }

void print(const QByteArray& text, const char* what) {
  QString reason;
  if (!platform::write_standard_output(text, reason))
    throw platform::error(QStringLiteral("cannot write %1 to standard output: %2").arg(QString::fromUtf8(what), reason));
}

int run(const cli::render_options& options) {
  // Every input is checked before it is opened: a pipe or a device would
  // hold the open until someone writes to it.
  if (!options.settings_file.isEmpty()) check_input(QStringLiteral("settings file"), options.settings_file);
  if (options.list_presets) {
    print(platform::escape_controls((settings::preset_names(cli::user_presets_file()).join(u'\n') + u'\n').toUtf8()),
          "the presets' names");
    return 0;
  }
  if (!options.server.address.isEmpty()) return cli::run_server(options);
  settings::settings_values holders;
  QStringList warnings;
  cli::load_effective_settings(options, holders, &warnings);
  for (const QString& w : warnings) say(platform::message_bytes(QStringLiteral("warning: ") + w).constData());
  if (options.print_settings) {
    // A NUL would end the output early and a carriage return or an escape
    // sequence would change what a terminal shows; a backslash is printed
    // as it is, so that names of files in Windows form read as written.
    print(platform::escape_controls(settings::settings_text(holders).toUtf8()), "the settings");
    return 0;
  }
  if (!options.jobs_file.isEmpty()) return cli::run_jobs(options);
  cli::render_to_output(options, holders);
  return 0;
}

// The program reports its own errors; Qt's notes about its environment
// (a missing runtime directory and the like) are not the user's business.
void quiet_notes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) say(platform::local_file_name(message).constData());
}

}  // namespace

// The one place where errors become messages and exit codes.
int main(int argc, char** argv) {
  platform::prepare_process();
  QStringList args;
  for (int i = 1; i < argc; ++i) args << platform::file_name_from_local(QByteArray(argv[i]));
  cli::render_options options;
  try {
    options = cli::parse_options(args);
  } catch (const cli::usage_error& e) {
    say(e.what());
    std::fputs(cli::usage_text, stderr);
    return 2;
  }
  options.preset = as_text(options.preset);
  for (cli::set_line& s : options.settings) {
    s.section = as_text(s.section);
    s.key = as_text(s.key);
    s.value = as_text(s.value);
  }
  if (options.help || options.version) {
    QString reason;
    if (platform::write_standard_output(options.help ? QByteArray(cli::usage_text)
                                                     : "titlora-render " + QByteArray(titlora::version) + '\n',
                                        reason))
      return 0;
    say(platform::message_bytes(QStringLiteral("cannot write %1 to standard output: %2")
                                    .arg(options.help ? QStringLiteral("the usage text") : QStringLiteral("the version"),
                                         reason))
            .constData());
    return 1;
  }

  // No display: Qt's offscreen platform serves fonts and images alike.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quiet_notes);
  static int toolkit_argc = 1;
  static char* toolkit_argv[] = {argv[0], nullptr};
  QGuiApplication app(toolkit_argc, toolkit_argv);
  try {
    return run(options);
  } catch (const cli::bad_jobs& e) {
    say(e.what());
    return 2;
  } catch (const cli::unknown_preset& e) {
    say(e.what());
    return 2;
  } catch (const cli::usage_error& e) {
    say(e.what());
    std::fputs(cli::usage_text, stderr);
    return 2;
  } catch (const std::exception& e) {
    say(e.what());
    return 1;
  }
}
