/*
 * Reads a list of jobs, one JSON object a line, turns each into command-line arguments and renders
 * them on a pool of threads while the calling thread prints the reports. The whole list is parsed
 * and compared for shared outputs before a thread starts, so bad_jobs comes before any picture. An
 * error in a job's fields travels with the job instead and becomes its own failed report. Workers
 * draw indexes from an atomic counter and store results under a mutex; the calling thread waits
 * for each index in turn.
 */
#include "cli/jobs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "cli/headless.h"
#include "platform/bands.h"
#include "platform/error.h"
#include "platform/local_file.h"

namespace cli {

namespace {

struct job {
  // Counted from 1 with blank lines included, so it matches the line an editor shows.
  int line = 0;
  QStringList args;      // the fields as command-line arguments
  QString error;         // a field that cannot be used
  QString output;
};

struct outcome {
  // done tells the waiting thread that the other fields are final; the shared copies are touched
  // only under the mutex in run_jobs.
  bool done = false, ok = false;
  double ms = 0;
  QString error;
};

// The fields that take no value, and their command-line flags.
const QStringList flag_fields = {"transparent", "replay", "no-sync"};
const QStringList value_fields = {"output",  "text",   "settings", "mask",    "mask-scale", "strip",
                                  "swatch",  "format", "threads",  "preset",  "scale"};

// Seventeen significant digits carry a double through text unchanged: 2 gives "2" and 0.1 gives
// "0.10000000000000001". Callers turn away null, arrays and objects first.
QString as_argument(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  if (v.isBool()) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  return QString();
}

// One line's fields as arguments; a field that cannot be one sets error.
job job_of(int line, const QJsonObject& fields) {
  job j;
  j.line = line;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const QString name = it.key();
    const QJsonValue v = it.value();
    if (name == u"set") {
      if (!v.isObject()) {
        j.error = QStringLiteral("\"set\" wants an object of \"SECTION/KEY\": VALUE");
        return j;
      }
      const QJsonObject lines = v.toObject();
      for (auto l = lines.begin(); l != lines.end(); ++l) {
        if (!l.value().isString() && !l.value().isDouble() && !l.value().isBool()) {
          j.error = QStringLiteral("\"set\": the value of \"%1\" is no text or number").arg(l.key());
          return j;
        }
        // One --set pair for each entry: {"A/b": 2} becomes "--set" and "A/b=2".
        j.args << QStringLiteral("--set") << l.key() + u'=' + as_argument(l.value());
      }
    } else if (flag_fields.contains(name)) {
      if (!v.isBool()) {
        j.error = QStringLiteral("\"%1\" wants true or false").arg(name);
        return j;
      }
      // False adds no argument, so it does not cancel the same flag among the common arguments.
      if (v.toBool()) j.args << QStringLiteral("--") + name;
    } else if (value_fields.contains(name)) {
      if (!v.isString() && !v.isDouble()) {
        j.error = QStringLiteral("\"%1\" wants a text or a number").arg(name);
        return j;
      }
      if (name == u"preset") {
        j.error = QStringLiteral("\"preset\": no presets are known to this version");
        return j;
      }
      j.args << (name == u"output" ? QStringLiteral("-o") : QStringLiteral("--") + name) << as_argument(v);
      // Kept apart from the arguments for the duplicate check and the report.
      if (name == u"output") j.output = as_argument(v);
    } else {
      const QString near = closest_name(name, flag_fields + value_fields + QStringList{"set"});
      j.error = near.isEmpty() ? QStringLiteral("no field \"%1\"").arg(name)
                               : QStringLiteral("no field \"%1\"; did you mean \"%2\"?").arg(name, near);
      return j;
    }
  }
  // The first error found is kept. An "output" of empty text counts as none.
  if (j.output.isEmpty() && j.error.isEmpty()) j.error = QStringLiteral("no \"output\"");
  return j;
}

QByteArray read_jobs_file(const QString& file) {
  if (file == u"-") {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) throw platform::error(QStringLiteral("cannot read the jobs from standard input"));
    return in.readAll();
  }
  platform::require_readable_file(QStringLiteral("jobs file"), file);
  QString reason;
  const int fd = platform::open_regular_file(file, reason);
  QFile in;
  // The descriptor is tested first, so a failed open never reaches QFile; AutoCloseHandle makes
  // QFile close it.
  if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
    throw platform::error(QStringLiteral("cannot read jobs file %1: %2").arg(file, reason));
  return in.readAll();
}

// The JSON text of a value, as one line.
QByteArray json_text(const QString& s) {
  // A document holds an array or an object, not a bare string, so the text is wrapped as ["..."]
  // and the brackets cut off. Line feeds inside come out escaped, which keeps a report on one
  // line.
  const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

void print_outcome(const job& j, const outcome& o) {
  QByteArray line = "{\"line\": " + QByteArray::number(j.line);
  if (o.ok)
    line += ", \"output\": " + json_text(j.output) + ", \"ok\": true, \"ms\": " + QByteArray::number(o.ms, 'f', 1);
  else
    line += ", \"ok\": false, \"error\": " + json_text(o.error);
  line += "}\n";
  std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
}

// Assumes the average rate so far holds: 50 of 200 jobs in 10 s is 5/s, so 30 s left. The carriage
// return redraws the same line, and the trailing spaces cover the end of a longer earlier one.
void show_progress(int done, int total, double seconds) {
  const double rate = seconds > 0 ? done / seconds : 0;
  const double left = rate > 0 ? (total - done) / rate : 0;
  std::fprintf(stderr, "\r%d/%d jobs, %.0f/s, %.0f s left   ", done, total, rate, left);
  std::fflush(stderr);
}

}  // namespace

int run_jobs(const render_options& options) {
  const QByteArray text = read_jobs_file(options.jobs_file);
  std::vector<job> jobs;
  int line = 0;
  for (const QByteArray& raw : text.split('\n')) {
    // Counted before blank lines are skipped, so that messages and reports name the line in the
    // file.
    ++line;
    if (raw.trimmed().isEmpty()) continue;
    QJsonParseError e{};
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
      throw bad_jobs(QStringLiteral("%1 line %2 is not a JSON object%3")
                            .arg(options.jobs_file == u"-" ? QStringLiteral("standard input") : options.jobs_file)
                            .arg(line)
                            .arg(e.error != QJsonParseError::NoError ? QStringLiteral(": ") + e.errorString()
                                                                      : QString()));
    jobs.push_back(job_of(line, doc.object()));
  }

  // Two jobs writing one file would leave the last one's picture under the
  // first one's report: refused before anything is written.
  QHash<QByteArray, int> first_of;
  for (const job& j : jobs) {
    if (j.output.isEmpty() || j.output == u"-") continue;
    // Absolute and cleaned, so "a.png" and "./a.png" give the same key.
    const QByteArray where = platform::local_file_name(QDir::cleanPath(QFileInfo(j.output).absoluteFilePath()));
    if (first_of.contains(where))
      throw bad_jobs(QStringLiteral("lines %1 and %2 both write %3: nothing was written")
                         .arg(first_of[where])
                         .arg(j.line)
                         .arg(j.output));
    first_of.insert(where, j.line);
  }

  const int total = int(jobs.size());
  const int cores = platform::every_core();
  // Never more workers than jobs, and still one for an empty list, which finds nothing to do and
  // ends.
  const int workers = std::clamp(options.workers > 0 ? options.workers : cores, 1, std::max(total, 1));
  // The workers share the cores; a job's own threads never change its bytes.
  const QString threads = QString::number(std::max(1, cores / workers));
  const bool progress = options.progress || isatty(STDERR_FILENO);

  std::vector<outcome> outcomes(jobs.size());
  std::mutex m;
  std::condition_variable finished;
  std::atomic<int> next = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto work = [&] {
    // The atomic increment gives each index to one worker only; jobs is not changed once the pool
    // starts.
    for (int i = next++; i < total; i = next++) {
      const job& j = jobs[std::size_t(i)];
      outcome o;
      const auto t0 = std::chrono::steady_clock::now();
      try {
        // Thrown here so that a field error takes the same way into the outcome as a failed
        // render.
        if (!j.error.isEmpty()) throw usage_error(j.error);
        // The share of threads stands after the common arguments and before the job's own fields.
        const render_options job_options =
            parse_options(options.common_args + QStringList{"--threads", threads} + j.args);
        settings::settings_values values;
        load_effective_settings(job_options, values);
        render_to_output(job_options, values);
        o.ok = true;
      } catch (const std::exception& e) {
        // Caught for each job, so a failure costs one report and the worker goes on to the next
        // index.
        o.error = QString::fromUtf8(e.what());
      }
      o.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      o.done = true;
      {
        const std::lock_guard<std::mutex> lock(m);
        outcomes[std::size_t(i)] = o;
      }
      // One wake-up is enough, since only the calling thread waits.
      finished.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w) pool.emplace_back(work);

  // Reports in the order of the lines, as soon as each is known.
  bool all_ok = true;
  int done = 0, shown = -1;
  for (int i = 0; i < total; ++i) {
    outcome o;
    {
      std::unique_lock<std::mutex> lock(m);
      // The predicate is tested before sleeping, so a job that finished earlier is not missed. A
      // wake-up for a later job just waits again.
      finished.wait(lock, [&] { return outcomes[std::size_t(i)].done; });
      o = outcomes[std::size_t(i)];
      done = 0;
      // Counts all finished jobs, also those not yet reported: if job 0 is slow and four others
      // are ready, the first count is 5.
      for (const outcome& x : outcomes) done += x.done;
    }
    // Printed from a copy with the mutex released, so slow output does not hold up the workers.
    print_outcome(jobs[std::size_t(i)], o);
    all_ok = all_ok && o.ok;
    if (progress && done != shown)
      show_progress(shown = done, total, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // Every outcome is in by now; the join lets the threads leave work before the locals it refers
  // to go away.
  for (std::thread& t : pool) t.join();
  if (progress) std::fputc('\n', stderr);
  std::fflush(stdout);
  return all_ok ? 0 : 1;
}

}  // namespace cli
