// The jobs run on workers that share the cores, and their outcomes
// reported in the order of the lines (jobs_file.h reads and checks them).
#include "cli/jobs.h"

#include <atomic>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "cli/headless.h"
#include "cli/jobs_file.h"
#include "platform/bands.h"
#include "platform/error.h"
#include "platform/standard_streams.h"

namespace cli {

namespace {

struct outcome {
  bool ok = false;
  double ms = 0;
  QString output, error, warning;
};

// The JSON text of a value, as one line, byte for byte as QJsonDocument
// writes it (the quote and the backslash escaped, a control character as
// \b, \f, \n, \r, \t or \u00xx, a lone surrogate as \uxxxx, the rest in
// UTF-8), without a document made for every line of a million.
QByteArray json_text(const QString& s) {
  static const char hex[] = "0123456789abcdef";
  const auto escape_unit = [&](QByteArray& out, char16_t u) {
    out += "\\u";
    for (const int shift : {12, 8, 4, 0}) out += hex[(u >> shift) & 0xF];
  };
  QByteArray out;
  out.reserve(s.size() + 2);
  out += '"';
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
      const char32_t c = QChar::surrogateToUcs4(u, s[i + 1].unicode());
      out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
      ++i;
    } else if (QChar::isSurrogate(u)) {
      escape_unit(out, u);
    } else if (u == u'"' || u == u'\\') {
      out += '\\', out += char(u);
    } else if (u < 0x20) {
      const char* named = u == u'\b' ? "\\b" : u == u'\f' ? "\\f" : u == u'\n' ? "\\n" : u == u'\r' ? "\\r" : u == u'\t' ? "\\t" : nullptr;
      if (named) out += named;
      else escape_unit(out, u);
    } else if (u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      out += char(0xC0 | (u >> 6)), out += char(0x80 | (u & 0x3F));
    } else {
      out += char(0xE0 | (u >> 12)), out += char(0x80 | ((u >> 6) & 0x3F)), out += char(0x80 | (u & 0x3F));
    }
  }
  out += '"';
  return out;
}

// Assumes the average rate so far holds: 50 of 200 jobs in 10 s is 5/s, so 30 s left. The carriage
// return redraws the same line, and the trailing spaces cover the end of a longer earlier one.
void show_progress(int done, int total, double seconds) {
  const double rate = seconds > 0 ? done / seconds : 0;
  const double left = rate > 0 ? (total - done) / rate : 0;
  std::fprintf(stderr, "\r%d/%d jobs, %.0f/s, %.0f s left   ", done, total, rate, left);
  std::fflush(stderr);
}

// Writes the report line; false when standard output takes it not whole.
bool print_outcome(int line_number, const outcome& o) {
  QByteArray line = "{\"line\": " + QByteArray::number(line_number);
  if (o.ok)
    line += ", \"output\": " + json_text(o.output) + ", \"ok\": true, \"ms\": " + QByteArray::number(o.ms, 'f', 1);
  else
    line += ", \"ok\": false, \"error\": " + json_text(o.error);
  if (!o.warning.isEmpty()) line += ", \"warning\": " + json_text(o.warning);
  line += "}\n";
  return std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout) == std::size_t(line.size());
}

// Runs the job of line after the command line's own arguments, on threads
// threads; its outcome, with the time it took.
outcome run_job(const render_options& options, const job_line& line, const QString& threads) {
  const job j = job_at(line);
  outcome o;
  const auto t0 = std::chrono::steady_clock::now();
  try {
    if (!j.error.isEmpty()) throw usage_error(j.error);
    const render_options job_options = parse_options(options.common_args + QStringList{"--threads", threads} + j.args);
    settings::settings_values values;
    QStringList warnings;
    load_effective_settings(job_options, values, &warnings);
    o.warning = warnings.join(QStringLiteral("; "));
    render_to_output(job_options, values);
    o.ok = true;
  } catch (const std::exception& e) {
    o.error = QString::fromUtf8(e.what());
  }
  if (o.ok) o.output = j.output;
  o.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return o;
}

}  // namespace

int run_jobs(const render_options& options) {
  std::vector<job_line> jobs = read_jobs(options.jobs_file);
  check_files(options, jobs);

  const int total = int(jobs.size());
  const int cores = platform::every_core();
  const int workers = std::clamp(options.workers > 0 ? options.workers : cores, 1, std::max(total, 1));
  // The workers share the cores; a job's own threads never change its bytes.
  const QString threads = QString::number(std::max(1, cores / workers));
  const bool progress = options.progress || isatty(STDERR_FILENO);

  // Each outcome from when it is known until it is reported.
  std::vector<std::unique_ptr<outcome>> outcomes(jobs.size());
  std::mutex m;
  std::condition_variable finished, room;
  std::atomic<int> next = 0, done = 0, awaited = 0;
  // Workers run at most this many jobs ahead of the report, so that the
  // outcomes waiting for it stay few however fast the jobs fail.
  constexpr int ahead = 1 << 14;
  std::atomic<bool> bounded = true, stopped = false;
  const auto start = std::chrono::steady_clock::now();
  const auto work = [&] {
    for (int i = next++; i < total; i = next++) {
      if (bounded && i >= awaited + ahead) {
        std::unique_lock<std::mutex> lock(m);
        room.wait(lock, [&] { return !bounded || i < awaited + ahead; });
      }
      if (stopped) break;
      auto known = std::make_unique<outcome>(run_job(options, jobs[std::size_t(i)], threads));
      {
        const std::lock_guard<std::mutex> lock(m);
        outcomes[std::size_t(i)] = std::move(known);
      }
      // Only the report's next line wakes the thread that writes it.
      if (++done, i == awaited) finished.notify_one();
    }
  };
  // As many workers as the system lets us start; with none, this thread
  // does the work before it reports.
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (pool.empty()) {
    bounded = false;
    work();
  }

  // Reports in the order of the lines, as soon as each is known. When
  // standard output takes no more, no job is started after the one running.
  bool all_ok = true, reported = true;
  int shown = -1, lost_at = 0;
  for (int i = 0; i < total && reported; ++i) {
    std::unique_ptr<outcome> known;
    {
      std::unique_lock<std::mutex> lock(m);
      awaited = i;
      finished.wait(lock, [&] { return outcomes[std::size_t(i)] != nullptr; });
      known = std::move(outcomes[std::size_t(i)]);
    }
    if (i % 1024 == 0) room.notify_all();
    const outcome& o = *known;
    if (!(reported = print_outcome(jobs[std::size_t(i)].line, o))) lost_at = errno;
    if (!o.warning.isEmpty())
      std::fprintf(stderr, "titlora-render: line %d: warning: %s\n", jobs[std::size_t(i)].line,
                   platform::escape_controls(platform::message_bytes(o.warning)).constData());
    all_ok = all_ok && o.ok;
    if (progress && done != shown)
      show_progress(shown = done, total, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (!reported) {
    const std::lock_guard<std::mutex> lock(m);
    next = total;
    stopped = true;
  }
  bounded = false;
  room.notify_all();
  for (std::thread& t : pool) t.join();
  if (progress) std::fputc('\n', stderr);
  if (!reported || std::fflush(stdout) != 0)
    throw platform::error(QStringLiteral("cannot write the jobs' report to standard output: %1")
                              .arg(platform::system_words(reported ? errno : lost_at)));
  return all_ok ? 0 : 1;
}

}  // namespace cli
