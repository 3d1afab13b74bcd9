// The command line of titlora-render: one options struct, one usage text,
// one parser.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/local_file.h"

namespace cli {

// A command line that cannot be run as given; what() says why and, where it
// can, what was probably meant. Exit status 2, with the usage text.
class usage_error : public std::runtime_error {
 public:
  explicit usage_error(const QString& message)
      : std::runtime_error(platform::message_bytes(message).toStdString()) {}
};

// One settings line given on the command line: KEY=VALUE in SECTION.
struct set_line {
  QString section, key, value;
};

// A size too large to render (--strip, --swatch): a usage error the
// render server answers with 413.
class too_large_option : public usage_error {
 public:
  using usage_error::usage_error;
};

enum class image_kind { bmp, png };

// The render server's own options (--serve), which no request changes.
struct server_options {
  QString address;              // empty: no server; "HOST:PORT", or ":PORT" for every address
  int queue = 0;                // renders that may wait for a worker; 0: 4 x workers
  double request_timeout = 10;  // seconds one render may hold a worker
  double read_timeout = 5;      // seconds to receive one request, header and body
  double idle_timeout = 5;      // seconds a connection may wait for its next request
  int max_connections = 4096;   // connections open at once
  int max_age = 86400;          // Cache-Control's max-age, in seconds
};

struct render_options {
  QString settings_file;           // empty: every parameter has its default
  QList<set_line> settings;       // --set and --text, in command-line order
  QString preset;                  // empty: none; applied over the file, under the lines
  QString mask;                    // empty: the text is drawn
  int mask_scale = 1;              // the mask drawn at this many times the output's resolution
  int scale = 1;                   // --scale: every size times this (1..max_scale), for @2x and @3x assets
  std::optional<QSize> strip;      // empty: just large enough for the text
  QSize swatch{59, 44};
  bool replay = false;
  bool transparent = false;
  bool print_settings = false;
  bool list_presets = false;
  QString output;                  // "-": standard output
  image_kind kind = image_kind::png;
  std::optional<image_kind> format;  // --format: the kind whatever the name
  int threads = 0;                 // 0: every core
  bool sync = true;                // --no-sync: no fdatasync before the rename
  bool help = false;
  bool version = false;

  // Batch jobs: one JSON object a line of jobs_file ("-": standard input),
  // each rendered over the options above.
  QString jobs_file;
  int workers = 0;                 // -j: 0 means every core
  bool progress = false;           // a progress line on standard error
  QStringList common_args;         // the arguments every job starts from

  // --serve: titles over HTTP; -j gives the workers.
  server_options server;
};

// The largest raster, strip or swatch side, and the most pixels in one.
inline constexpr int max_side = 32767;
inline constexpr qint64 max_pixels = qint64{1} << 26;
// The largest --scale.
inline constexpr int max_scale = 8;

extern const char* const usage_text;

// The options of args (the program's name left out), each as
// platform::file_name_from_local gives it, so that file names keep their
// bytes. Throws usage_error.
render_options parse_options(const QStringList& args);

// The known name closest to name, or an empty text when none is close.
QString closest_name(const QString& name, const QStringList& known);
// The known name fewest edits (letters put in, left out or changed, any
// case) from name, at most most of them; the first of the nearest; empty
// when known is.
QString nearest_name(const QString& name, const QStringList& known, int most = 1 << 20);

}  // namespace cli
