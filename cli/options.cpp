/*
 * Turns the command line's arguments into one render_options, or throws usage_error with the
 * reason. The parser walks the arguments once from left to right, offering each first to the batch
 * options, then to the server options, and last to the render options. What the last group takes
 * is also copied to common_args, which a batch starts from and a server refuses. The index and the
 * inline value are shared by the methods: reading an option's value may move the index on. Checks
 * on combinations come after the walk, so the order of the options does not matter to them.
 */
#include "cli/options.h"

#include <algorithm>
#include <vector>

#include <QRegularExpression>

#include "settings/settings_file.h"

namespace cli {

// The ranges and defaults in this text are written by hand. They repeat the limits passed to
// parse_count and parse_seconds below and the initial values in options.h, so a change there needs
// one here.
const char* const usage_text =
    "usage: titlora-render [OPTIONS] -o OUTPUT\n"
    "\n"
    "Renders a title as the Titlora window renders it, without a display.\n"
    "\n"
    "  --settings FILE        read the parameters from FILE, a settings file like titlora.ini\n"
    "                         (without it every parameter has its default)\n"
    "  --set \"SECTION/KEY=VALUE\"\n"
    "                         as if KEY=VALUE stood in SECTION of the settings file;\n"
    "                         repeatable, applied over --settings\n"
    "  --text TEXT            the title, each line break in it starting a new line; the same\n"
    "                         as --set \"Font Params/Text=TEXT\" with each break written \\n\n"
    "  --preset NAME          apply the preset NAME (a built-in one or one saved in the window)\n"
    "                         over --settings and under the --set lines, as the window would\n"
    "  --list-presets         print the presets' names, one a line, built-ins first, and exit\n"
    "  --mask IMAGE           use IMAGE as the source raster: pixels exactly 0xC0C0C0 are\n"
    "                         background, all others text, or, when it has transparent\n"
    "                         pixels, its alpha; the output has its size\n"
    "  --mask-scale K         the mask is drawn at K (1-16) times the output's resolution:\n"
    "                         the output is its size divided by K, rounded up, and smooth\n"
    "  --strip WxH|auto       size of the source raster when the text is drawn (default auto:\n"
    "                         the text with a margin and room for the shadow)\n"
    "  --swatch WxH           size of the two fill swatches (default 59x44)\n"
    "  --scale N              every size times N (1-8), for @2x and @3x pictures: the font,\n"
    "                         the widths, the shadow's offset, every style's size, the strip\n"
    "                         and the swatches (default 1)\n"
    "  --replay               render a second time, as the window's next Render would\n"
    "  --transparent          PNG only: transparent background, the shadow as opacity\n"
    "  --print-settings       print the effective settings and exit without rendering;\n"
    "                         a control character in a value is printed as \\xHH\n"
    "  -o, --output FILE      image to write: .bmp (24-bit Windows bitmap) or .png;\n"
    "                         - writes it to standard output\n"
    "  --format png|bmp       the kind of image, whatever the output's name (default: by the\n"
    "                         name; png for standard output)\n"
    "  --threads N            threads for the render and the PNG encoder (default: every core);\n"
    "                         the bytes are the same for any number\n"
    "  --no-sync              do not wait for the output to reach the disk (scratch output)\n"
    "  --jobs FILE            render one title for each line of FILE (- for standard input),\n"
    "                         a JSON object whose fields are the options above without their\n"
    "                         dashes (\"output\", \"text\", \"settings\", \"set\": {\"SECTION/KEY\": VALUE},\n"
    "                         \"transparent\", \"strip\", ...), over the options given here;\n"
    "                         prints one JSON line for each job, in the order of the lines\n"
    "  -j N                   jobs at once (default: every core); they share the cores\n"
    "  --progress             show jobs done, the rate and the time left on standard error\n"
    "                         (the default when it is a terminal)\n"
    "  --serve ADDRESS:PORT   render titles over HTTP (POST or GET /render, GET /presets,\n"
    "                         /health, /metrics); :0 picks a free port; -j gives the workers\n"
    "  --queue N              renders that may wait for a worker (default 4 x workers);\n"
    "                         beyond them a request gets 429\n"
    "  --request-timeout S    seconds one render may take (default 10)\n"
    "  --read-timeout S       seconds a client has to send one request (default 5)\n"
    "  --idle-timeout S       seconds a connection may wait for its next request (default 5)\n"
    "  --max-connections N    connections open at once (default 4096); the one idle longest\n"
    "                         is closed to make room for a new one\n"
    "  --max-age S            Cache-Control max-age of a picture, in seconds (default 86400)\n"
    "  -h, --help             show this text and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Example: titlora-render --text \"Hello\" --set \"Fill Params/Outside Width=3\" -o hello.png\n";

namespace {

// Used only to suggest a name for an unknown option; being listed here does not make an option
// accepted. A new long option needs its branch in the parser and its name here.
const QStringList option_names = {"--settings", "--set",     "--text",        "--preset",         "--list-presets",
                                  "--mask",     "--mask-scale", "--strip",    "--swatch",         "--scale",
                                  "--replay",   "--transparent", "--print-settings", "--output", "--format",
                                  "--threads",  "--no-sync", "--jobs",        "--progress",       "--help",
                                  "--version",  "--serve",   "--queue",       "--request-timeout", "--read-timeout",
                                  "--idle-timeout", "--max-connections", "--max-age"};

// Counts the fewest single-letter edits with two rows of the usual table: prev holds the distances
// from the first i - 1 letters of a to every prefix of b, cur those from the first i. Two swapped
// letters cost 2, as in "--maks" and "--mask".
int edit_distance(const QString& a, const QString& b) {
  std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
  // From an empty prefix of a, the first j letters of b take j insertions.
  for (qsizetype j = 0; j <= b.size(); ++j) prev[j] = int(j);
  for (qsizetype i = 1; i <= a.size(); ++i) {
    // To an empty prefix of b, the first i letters of a take i removals.
    cur[0] = int(i);
    // The cheapest of three ways to get here: drop a's letter, put in b's letter, or pair the two,
    // which is free when they differ in case alone.
    for (qsizetype j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1].toLower() != b[j - 1].toLower())});
    // The finished row becomes prev, which is why the result is read from prev after the loop;
    // with an empty a the loop never runs and prev still holds the right answer, b's length.
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

// Both bounds are allowed values. Text that is empty, not a number or too big for an int clears
// ok, and so gets the same message as a number out of range.
int parse_count(const QString& option, const QString& text, int least, int most) {
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok || n < least || n > most)
    throw usage_error(QStringLiteral("%1 wants a whole number from %2 to %3, not '%4'").arg(option).arg(least).arg(most).arg(text));
  return n;
}

double parse_seconds(const QString& option, const QString& text, double least, double most) {
  bool ok = false;
  const double s = text.toDouble(&ok);
  // The comparisons are negated so that a NaN is refused: it compares false with everything, and s
  // < least || s > most would let it through.
  if (!ok || !(s >= least) || !(s <= most))
    throw usage_error(QStringLiteral("%1 wants seconds from %2 to %3, not '%4'").arg(option).arg(least).arg(most).arg(text));
  return s;
}

image_kind parse_format(const QString& option, const QString& text) {
  if (text == u"png") return image_kind::png;
  if (text == u"bmp") return image_kind::bmp;
  throw usage_error(QStringLiteral("%1 wants png or bmp, not '%2'").arg(option, text));
}

QSize parse_size(const QString& option, const QString& text) {
  // Nine digits at most keep each number within an int, so toInt cannot overflow; a longer number
  // is reported as a malformed size, not as one too large.
  static const QRegularExpression form(QStringLiteral("^(\\d{1,9})[xX](\\d{1,9})$"));
  const QRegularExpressionMatch m = form.match(text);
  // A text that does not match leaves both sides 0 and so shares the error of a size with a zero
  // in it.
  const int w = m.hasMatch() ? m.captured(1).toInt() : 0, h = m.hasMatch() ? m.captured(2).toInt() : 0;
  if (w < 1 || h < 1)
    throw usage_error(QStringLiteral("%1 wants a size WIDTHxHEIGHT such as 59x44, not '%2'").arg(option, text));
  // Both limits are needed: 32767x32767 passes the side limit but has about 16 times the pixels
  // allowed, while 8192x8192 is exactly at max_pixels and passes. The size is checked as typed,
  // before any --scale.
  if (w > max_side || h > max_side || qint64(w) * h > max_pixels)
    throw too_large_option(QStringLiteral("%1 %2 is too large: at most %3 pixels a side and %4 pixels in all")
                          .arg(option, text)
                          .arg(max_side)
                          .arg(max_pixels));
  return {w, h};
}

// --text as the settings file stores a title; a line break typed as "\r\n"
// is one break.
QString title_setting(QString title) {
  return settings::stored_title(title.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Splits at the first slash and at the first "=" after it, so the value may hold either character:
// "A/B=C/D=E" gives section A, key B and value C/D=E.
set_line parse_setting(const QString& text) {
  const qsizetype slash = text.indexOf(u'/');
  const qsizetype eq = slash < 0 ? -1 : text.indexOf(u'=', slash + 1);
  // The section and the key must not be empty; an empty value is accepted.
  if (slash <= 0 || eq < 0 || eq == slash + 1)
    throw usage_error(QStringLiteral("--set wants \"SECTION/KEY=VALUE\", such as \"Fill Params/Outside Width=3\", "
                                     "not '%1'")
                          .arg(text));
  // In "Fill Params/Outside Width=3" the slash is at 11 and the "=" at 25, so the key is the 13
  // letters from 12 and the value starts at 26.
  return {text.left(slash), text.mid(slash + 1, eq - slash - 1), text.mid(eq + 1)};
}

// Goes by the ending alone, in any case. run() asks only when there is no --format and the output
// is not "-", since either of those settles the kind without a name.
image_kind kind_of(const QString& output) {
  const QString lower = output.toLower();
  if (lower.endsWith(QStringLiteral(".png"))) return image_kind::png;
  if (lower.endsWith(QStringLiteral(".bmp"))) return image_kind::bmp;
  throw usage_error(QStringLiteral("cannot tell the kind of image to write from '%1': "
                                   "the output's name must end in .png or .bmp")
                        .arg(output));
}

// Walks the arguments; an option's value comes after it or after "=".
class parser {
 public:
  explicit parser(const QStringList& args) : args_(args) {}

  render_options run() {
    render_options o;
    for (i_ = 0; i_ < args_.size(); ++i_) {
      // Kept because take() may move i_ on to the option's value: "--scale 2" then puts two
      // arguments in common_args, "--scale=2" one.
      const qsizetype first = i_;
      if (!take_batch(o) && !take_server(o)) {
        take(o);
        for (qsizetype k = first; k <= i_; ++k) o.common_args << args_[k];
      }
    }
    // These four need no output, so they return before the checks that would demand one; kind
    // keeps its default.
    if (o.help || o.version || o.print_settings || o.list_presets) return o;
    // Comes before the --jobs branch, which would otherwise return without noticing that --serve
    // was given too.
    if (!o.server.address.isEmpty()) return checked_server(o);
    if (!o.jobs_file.isEmpty()) {
      if (!o.output.isEmpty()) throw usage_error(QStringLiteral("--jobs names every output: give no -o"));
      return o;
    }
    if (o.output.isEmpty()) throw usage_error(QStringLiteral("no output given: add -o FILE.png or -o FILE.bmp"));
    // --format wins over the name, so "-o picture.dat --format bmp" works although kind_of would
    // refuse that name.
    o.kind = o.format ? *o.format : o.output == u"-" ? image_kind::png : kind_of(o.output);
    // Tests the kind settled above, not the name: --transparent with "--format bmp -o a.png" is
    // refused.
    if (o.transparent && o.kind != image_kind::png)
      throw usage_error(QStringLiteral("--transparent needs a PNG output, not '%1'").arg(o.output));
    return o;
  }

 private:
  // The batch's own options, which its jobs do not take.
  bool take_batch(render_options& o) {
    const QString arg = args_[i_].section(u'=', 0, 0);
    // Cleared for each argument, or value() would hand this option the inline value of an earlier
    // one.
    inline_value_.reset();
    if (arg != "--jobs" && arg != "-j" && arg != "--progress") return false;
    // Everything after the first "=" is the value, later ones included: "--jobs=a=b" names the
    // file a=b.
    if (args_[i_].startsWith(QStringLiteral("--")) && args_[i_].contains(u'=')) inline_value_ = args_[i_].section(u'=', 1);
    if (arg == "--jobs") o.jobs_file = file_value(arg);
    else if (arg == "-j") o.workers = parse_count(arg, value(arg), 1, 1024);
    else flag(arg, o.progress);
    return true;
  }

  // The render server's options, which its requests do not take.
  bool take_server(render_options& o) {
    // The chain below ends in a plain else for --max-age, so a name added here without its own
    // branch would set max_age.
    static const QStringList names = {"--serve", "--queue", "--request-timeout", "--read-timeout",
                                      "--idle-timeout", "--max-connections", "--max-age"};
    const QString arg = args_[i_].section(u'=', 0, 0);
    if (!names.contains(arg)) return false;
    inline_value_.reset();
    if (args_[i_].contains(u'=')) inline_value_ = args_[i_].section(u'=', 1);
    server_options& s = o.server;
    if (arg == "--serve") {
      s.address = value(arg);
      // An empty address is how render_options says there is no server; accepted here, "--serve="
      // would quietly run as an ordinary render.
      if (s.address.isEmpty()) throw usage_error(QStringLiteral("--serve wants ADDRESS:PORT, such as 127.0.0.1:8080"));
    } else if (arg == "--queue") s.queue = parse_count(arg, value(arg), 1, 1 << 16);
    else if (arg == "--request-timeout") s.request_timeout = parse_seconds(arg, value(arg), 0.001, 3600);
    else if (arg == "--read-timeout") s.read_timeout = parse_seconds(arg, value(arg), 0.001, 3600);
    else if (arg == "--idle-timeout") s.idle_timeout = parse_seconds(arg, value(arg), 0.001, 3600);
    else if (arg == "--max-connections") s.max_connections = parse_count(arg, value(arg), 1, 1 << 20);
    else s.max_age = parse_count(arg, value(arg), 0, 1 << 30);
    return true;
  }

  // --serve renders what each request asks for: a render option given here
  // would change every answer behind the clients' backs.
  static render_options checked_server(render_options& o) {
    if (!o.jobs_file.isEmpty()) throw usage_error(QStringLiteral("--serve and --jobs cannot run together"));
    // Only arguments accepted by take() are in common_args, so -j and --progress may stand beside
    // --serve, while "--scale 2" is refused with '--scale' in the message.
    if (!o.common_args.isEmpty())
      throw usage_error(QStringLiteral("--serve takes no render options ('%1'): each request gives its own fields")
                            .arg(o.common_args.first()));
    return o;
  }

  // Handles one render option. Given twice, an option with a single field keeps its last value,
  // while --set and --text add a line each, in the order given.
  void take(render_options& o) {
    QString arg = args_[i_];
    inline_value_.reset();
    if (arg.startsWith(QStringLiteral("--")) && arg.contains(u'=')) {
      // Cut at the first "=", since a value may have its own: "--set=Fill Params/Outside Width=3"
      // leaves "Fill Params/Outside Width=3" for parse_setting.
      const qsizetype eq = arg.indexOf(u'=');
      inline_value_ = arg.mid(eq + 1);
      arg = arg.left(eq);
    }
    if (arg == "--settings") o.settings_file = file_value(arg);
    else if (arg == "--set") o.settings.push_back(parse_setting(value(arg)));
    else if (arg == "--text") o.settings.push_back({QStringLiteral("Font Params"), QStringLiteral("Text"), title_setting(value(arg))});
    else if (arg == "--preset") {
      o.preset = value(arg);
      // An empty preset means none, so an empty name would otherwise be ignored without a word.
      if (o.preset.isEmpty()) throw usage_error(QStringLiteral("--preset needs a name: --list-presets lists them"));
    } else if (arg == "--list-presets") flag(arg, o.list_presets);
    else if (arg == "--mask") o.mask = file_value(arg);
    else if (arg == "--mask-scale") o.mask_scale = parse_count(arg, value(arg), 1, 16);
    else if (arg == "--scale") o.scale = parse_count(arg, value(arg), 1, max_scale);
    else if (arg == "--strip") {
      const QString v = value(arg);
      // Undoes a size given earlier on the line, so the last --strip counts here too.
      if (v == "auto") o.strip.reset();
      else o.strip = parse_size(arg, v);
    } else if (arg == "--swatch") o.swatch = parse_size(arg, value(arg));
    else if (arg == "--replay") flag(arg, o.replay);
    else if (arg == "--transparent") flag(arg, o.transparent);
    else if (arg == "--print-settings") flag(arg, o.print_settings);
    else if (arg == "-o" || arg == "--output") o.output = file_value(arg);
    else if (arg == "--format") o.format = parse_format(arg, value(arg));
    else if (arg == "--threads") o.threads = parse_count(arg, value(arg), 1, 256);
    else if (arg == "--no-sync") {
      // flag() can only set a bool to true and sync has the opposite sense; the local one keeps
      // flag()'s refusal of "--no-sync=...".
      bool off = false;
      flag(arg, off);
      o.sync = !off;
    }
    else if (arg == "-h" || arg == "--help") flag(arg, o.help);
    else if (arg == "--version") flag(arg, o.version);
    else unknown(arg);
  }

  // An inline value wins even when empty, so "--text=" gives an empty title. Otherwise the next
  // argument is taken whatever it looks like, which lets "-o -" work. Taking it moves i_, so call
  // this once for an option.
  QString value(const QString& option) {
    if (inline_value_) return *inline_value_;
    if (i_ + 1 >= args_.size()) throw usage_error(QStringLiteral("%1 needs a value").arg(option));
    return args_[++i_];
  }

  // The value of an option that names a file.
  QString file_value(const QString& option) {
    const QString name = value(option);
    // The name is judged while the line is parsed, so an unusable one is reported as a usage error
    // before any file is opened.
    if (const QString why = platform::unusable_file_name(name); !why.isEmpty())
      throw usage_error(QStringLiteral("%1 %2: %3").arg(option, name, why));
    return name;
  }

  // Refuses an inline value because "--replay=no" would otherwise switch the option on.
  void flag(const QString& option, bool& f) {
    if (inline_value_) throw usage_error(QStringLiteral("%1 takes no value").arg(option));
    f = true;
  }

  [[noreturn]] void unknown(const QString& arg) {
    // Without a leading dash, or as a lone "-", it is no misspelt option but most likely an output
    // without its -o, so the message points there instead of suggesting a name.
    if (!arg.startsWith(u'-') || arg == "-")
      throw usage_error(QStringLiteral("unexpected argument '%1' (the output is given with -o FILE)").arg(arg));
    const QString near = closest_name(arg, option_names);
    throw usage_error(near.isEmpty() ? QStringLiteral("unknown option '%1'").arg(arg)
                                     : QStringLiteral("unknown option '%1'; did you mean '%2'?").arg(arg, near));
  }

  // A reference, not a copy: the list must outlive the parser.
  const QStringList& args_;
  // The argument being read; value() moves it on to the one it takes, and run()'s loop goes on
  // from there.
  qsizetype i_ = 0;
  // Unset when the option had no "=", which is not the same as an empty value after one.
  std::optional<QString> inline_value_;
};

}  // namespace

QString nearest_name(const QString& name, const QStringList& known, int most) {
  QString best;
  // One more than the limit, so that the strict comparison below admits a distance of exactly most
  // and keeps the earlier of two equally near names. For the sum to fit, most must be less than
  // the largest int.
  int best_distance = most + 1;
  for (const QString& k : known) {
    const int d = edit_distance(name, k);
    if (d < best_distance) {
      best_distance = d;
      best = k;
    }
  }
  return best;
}

QString closest_name(const QString& name, const QStringList& known) {
  // Allows a third of the name's length in edits, but at least 2: "--scal" has 6 letters and a
  // limit of 2, and finds "--scale" at distance 1. Beyond the limit the result is empty and
  // unknown() suggests nothing.
  return nearest_name(name, known, std::max<int>(2, int(name.size()) / 3));
}

// The parser lives only within this expression, so its reference to args stays valid throughout.
render_options parse_options(const QStringList& args) { return parser(args).run(); }

}  // namespace cli
