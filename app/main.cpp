// Titlora: one line of text turned into a decorated title image.
//
// The command line is the program's own: --help and --version, nothing
// else. The toolkit is started from a command line of the program's name
// only, so that no argument ("-platform", "-display", "-style", ...) is ever
// taken as one of its options; its environment (QT_QPA_PLATFORM and the
// like) still counts.
#include <cstdio>
#include <cstring>

#include "app/main_window.h"
#include "platform/application.h"
#include "platform/standard_streams.h"
#include "titlora_version.h"

namespace {

// GNU layout, for a manual page made with help2man.
const char* const help_text =
    "Usage: titlora [OPTION]...\n"
    "Turn one line of text into a decorated title image, in a window.\n"
    "\n"
    "Titlora takes no file arguments. It keeps its settings (the text, the\n"
    "font, every effect and the window's place and size) in the file\n"
    "titlora.ini, which it reads at start-up and writes when the window\n"
    "closes: beside the titlora program when that directory already holds the\n"
    "file or can be written, otherwise in $XDG_CONFIG_HOME/titlora/\n"
    "(~/.config/titlora/ when XDG_CONFIG_HOME is unset). Its help file,\n"
    "Titlora.hlp, is read from beside the program or from share/titlora.\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "To render titles without a window, use titlora-render.\n";

// The help or the version on standard output: 0, or 1 when it cannot take
// them whole.
int print(const QByteArray& text) {
  QString reason;
  if (platform::write_standard_output(text, reason)) return 0;
  std::fprintf(stderr, "titlora: cannot write to standard output: %s\n", reason.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepare_process();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return print(help_text);
    if (std::strcmp(argv[i], "--version") == 0) return print("titlora " + QByteArray(titlora::version) + '\n');
    const QByteArray shown = platform::escape_controls(argv[i]);
    if (argv[i][0] == '-' && argv[i][1] != '\0')
      std::fprintf(stderr, "titlora: unrecognized option '%s'\n", shown.constData());
    else
      std::fprintf(stderr, "titlora: unexpected argument '%s': the program takes no file arguments\n", shown.constData());
    std::fputs("Try 'titlora --help' for more information.\n", stderr);
    return 2;
  }
  static int toolkit_argc = 1;
  static char* toolkit_argv[] = {argv[0], nullptr};
  platform::application app(toolkit_argc, toolkit_argv);
  main_window window;
  window.show();
  return app.exec();
}
