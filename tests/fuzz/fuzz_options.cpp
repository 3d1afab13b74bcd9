// Any bytes as the command line of titlora-render (arguments separated by
// NUL bytes, as the system hands them over), then the effective settings of
// a command line that parses.
//
// Properties: a command line either parses or raises usage_error; a parsed
// one holds sizes the renderer accepts and, when it renders one picture, an
// output of the kind --format, standard output or the name gives;
// its --set and --text lines either name known keys or raise usage_error.
#include <cstddef>
#include <cstdint>

#include "cli/headless.h"
#include "cli/options.h"
#include "tests/fuzz/fuzz_cli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  QStringList args;
  if (size > 0) {
    for (const QByteArray& a : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
      args << QString::fromLocal8Bit(a);
  }
  cli::render_options o;
  try {
    o = cli::parse_options(args);
  } catch (const cli::usage_error& e) {
    fuzz::require(*e.what() != '\0', "a usage error without a reason");
    return 0;
  }
  fuzz::require(fuzz::acceptable(o.swatch), "a swatch size the renderer refuses");
  fuzz::require(!o.strip || fuzz::acceptable(*o.strip), "a strip size the renderer refuses");
  // A command line that renders one picture: its kind is the one --format
  // gives, else PNG for standard output, else the one its name ends in.
  // The others write no picture of their own (jobs name theirs per line).
  if (!o.help && !o.version && !o.print_settings && !o.list_presets && o.jobs_file.isEmpty()) {
    const QString out = o.output.toLower();
    if (o.format)
      fuzz::require(o.kind == *o.format, "an output of another kind than --format gives");
    else if (o.output == u"-")
      fuzz::require(o.kind == cli::image_kind::png, "standard output of another kind than PNG");
    else
      fuzz::require(out.endsWith(o.kind == cli::image_kind::png ? ".png" : ".bmp"), "an output of another kind");
    fuzz::require(!o.transparent || o.kind == cli::image_kind::png, "a transparent bitmap");
  }

  // The settings lines over the defaults: files of the user's are not read.
  o.settings_file.clear();
  settings::settings_values holders;
  try {
    cli::load_effective_settings(o, holders);
  } catch (const cli::usage_error&) {
    return 0;
  }
  settings::settings_text(holders);
  return 0;
}
