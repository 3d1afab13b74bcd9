// Batch jobs: thousands of titles from one process, which keeps the
// toolkit, the fonts and the engine loaded.
//
// A jobs file holds one JSON object a line (blank lines are skipped). Each
// field is an option of the command line without its dashes ("output",
// "text", "settings", "mask", "mask-scale", "strip", "swatch", "transparent",
// "replay", "format", "threads", "no-sync", "preset", "scale"), and "set" an
// object of "SECTION/KEY": VALUE lines; a job is rendered as the command line
// given here followed by its fields. Jobs run on workers at once, sharing the
// cores, each picture written whole or not at all and byte for byte as the
// same job run alone.
//
// Standard output gets one JSON line a job, in the order of the lines:
// {"line": N, "output": "...", "ok": true, "ms": T} or {"line": N, "ok":
// false, "error": "..."}, with "warning": "..." after them when a value was
// not taken as given (also on standard error). Exit status: 0 when every job was written, 1 when
// any failed (the others are still written) or the report could not be
// written, 2 before anything is written for a line that is not a JSON
// object or is longer than max_job_line, two jobs writing one file (by
// whatever names), or a job reading a file that another writes (the
// message names the lines). A job writing to standard output ("-"), which
// carries the report, fails with its error line.
#pragma once

#include <stdexcept>

#include <QJsonObject>

#include "cli/options.h"

namespace cli {

// A jobs file that cannot be run as it is (exit status 2, without the
// usage text): what() names the line.
class bad_jobs : public std::runtime_error {
 public:
  explicit bad_jobs(const QString& message) : std::runtime_error(platform::message_bytes(message).toStdString()) {}
};

// The longest line of a jobs file, in bytes.
inline constexpr qsizetype max_job_line = qsizetype{1} << 20;

int run_jobs(const render_options& options);

// One jobs line's fields as the command-line arguments they stand for, in
// the order of the fields, and its "output"; error says why a field cannot
// be used (the arguments then stop before it). The one reading of a job's
// fields, which the render server's requests share.
struct job_arguments {
  QStringList args;
  QString output;
  QString error;
};
job_arguments arguments_of(const QJsonObject& fields);

}  // namespace cli
