// The jobs file of titlora-render --jobs (jobs.h) read and checked before
// any job runs: its lines as read, each made a job again where it is
// needed, and the files the jobs write and read.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "cli/options.h"

namespace cli {

// One job of the file, from its line's fields.
struct job {
  int line = 0;
  QStringList args;      // the fields as command-line arguments
  QString error;         // a field that cannot be used
  QString output;
};

// A line of the jobs file as read, made a job again where it is needed:
// a million jobs' arguments held at once would take a gigabyte.
struct job_line {
  int line = 0;
  QByteArray text;
};

// The job of the line; a picture for standard output, which carries the
// report, is its error.
job job_at(const job_line& l);

// The jobs of the file ("-": standard input), read a line at a time; raises
// bad_jobs for a line longer than max_job_line or not a JSON object, and
// platform::error when the file cannot be read.
std::vector<job_line> read_jobs(const QString& file);

// Raises bad_jobs when two jobs write one file or one reads what another
// writes; jobs that cannot run as given are left to fail on their own.
void check_files(const render_options& options, const std::vector<job_line>& lines);

}  // namespace cli
