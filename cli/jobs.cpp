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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "cli/headless.h"
#include "platform/bands.h"
#include "platform/error.h"
#include "platform/local_file.h"
#include "platform/save_file.h"
#include "platform/standard_streams.h"
#include "render/model_inputs.h"

namespace cli {

namespace {

struct job {
  int line = 0;
  QStringList args;      // the fields as command-line arguments
  QString error;         // a field that cannot be used
  QString output;
};

struct outcome {
  bool ok = false;
  double ms = 0;
  QString output, error, warning;
};

// The fields that take no value, and their command-line flags.
const QStringList flag_fields = {"transparent", "replay", "no-sync"};
const QStringList value_fields = {"output",  "text",   "settings", "mask",    "mask-scale", "strip",
                                  "swatch",  "format", "threads",  "preset",  "scale"};

QString as_argument(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  if (v.isBool()) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  return QString();
}

// One line's fields as arguments; a field that cannot be one sets error.
job fields_of(const QJsonObject& fields) {
  job j;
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
        j.args << QStringLiteral("--set") << l.key() + u'=' + as_argument(l.value());
      }
    } else if (flag_fields.contains(name)) {
      if (!v.isBool()) {
        j.error = QStringLiteral("\"%1\" wants true or false").arg(name);
        return j;
      }
      if (v.toBool()) j.args << QStringLiteral("--") + name;
    } else if (value_fields.contains(name)) {
      if (!v.isString() && !v.isDouble()) {
        j.error = QStringLiteral("\"%1\" wants a text or a number").arg(name);
        return j;
      }
      j.args << (name == u"output" ? QStringLiteral("-o") : QStringLiteral("--") + name) << as_argument(v);
      if (name == u"output") j.output = as_argument(v);
    } else {
      const QString near = closest_name(name, flag_fields + value_fields + QStringList{"set"});
      j.error = near.isEmpty() ? QStringLiteral("no field \"%1\"").arg(name)
                               : QStringLiteral("no field \"%1\"; did you mean \"%2\"?").arg(name, near);
      return j;
    }
  }
  return j;
}

job job_of(int line, const QJsonObject& fields) {
  job j = fields_of(fields);
  j.line = line;
  if (j.output.isEmpty() && j.error.isEmpty()) j.error = QStringLiteral("no \"output\"");
  return j;
}

// A line of the jobs file as read, made a job again where it is needed:
// a million jobs' arguments held at once would take a gigabyte.
struct job_line {
  int line = 0;
  QByteArray text;
};

// The job of the line; a picture for standard output, which carries the
// report, is its error.
job job_at(const job_line& l) {
  job j = job_of(l.line, QJsonDocument::fromJson(l.text).object());
  if (j.error.isEmpty() && j.output == u"-")
    j.error = QStringLiteral("\"output\" cannot be - here: standard output carries the report lines");
  return j;
}

// The name of the jobs file in messages.
QString jobs_name(const QString& file) { return file == u"-" ? QStringLiteral("standard input") : file; }

// The jobs of the file, read a line at a time: a line longer than
// max_job_line stops the reading (standard input or a device could be
// endless), and so does a line that is not a JSON object.
std::vector<job_line> read_jobs(const QString& file) {
  QFile in;
  if (file == u"-") {
    // By its descriptor: read through the C library's stream, a line would
    // end at its first NUL.
    if (!in.open(STDIN_FILENO, QIODevice::ReadOnly)) throw platform::error(QStringLiteral("cannot read the jobs from standard input"));
  } else {
    platform::require_readable_file(QStringLiteral("jobs file"), file);
    QString reason;
    const int fd = platform::open_regular_file(file, reason);
    if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
      throw platform::error(QStringLiteral("cannot read jobs file %1: %2").arg(file, reason));
  }
  std::vector<job_line> jobs;
  // One buffer for every line: the line, its line feed and a NUL.
  std::vector<char> buffer(std::size_t(max_job_line) + 3);
  for (int line = 1;; ++line) {
    const qint64 n = in.readLine(buffer.data(), qint64(buffer.size()));
    if (n <= 0) break;
    const QByteArray raw = QByteArray::fromRawData(buffer.data(), n);
    if (raw.size() - raw.endsWith('\n') > max_job_line)
      throw bad_jobs(QStringLiteral("%1 line %2 is longer than %3 bytes (1 MiB), the most a job may take: "
                                    "shorten its text or its fields")
                         .arg(jobs_name(file))
                         .arg(line)
                         .arg(max_job_line));
    if (raw.trimmed().isEmpty()) continue;
    QJsonParseError e{};
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
      throw bad_jobs(QStringLiteral("%1 line %2 is not a JSON object%3")
                         .arg(jobs_name(file))
                         .arg(line)
                         .arg(e.error != QJsonParseError::NoError ? QStringLiteral(": ") + e.errorString() : QString()));
    // A copy of its own: raw is the buffer, which the next line overwrites
    // (and trimmed() would give raw itself when there is nothing to trim).
    jobs.push_back({line, QByteArray(raw.constData(), raw.size()).trimmed()});
  }
  if (in.error() != QFileDevice::NoError)
    throw platform::error(QStringLiteral("cannot read jobs file %1: %2").arg(jobs_name(file), in.errorString()));
  return jobs;
}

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

void show_progress(int done, int total, double seconds) {
  const double rate = seconds > 0 ? done / seconds : 0;
  const double left = rate > 0 ? (total - done) / rate : 0;
  std::fprintf(stderr, "\r%d/%d jobs, %.0f/s, %.0f s left   ", done, total, rate, left);
  std::fflush(stderr);
}

// The fill bitmaps a job reads; none when its settings cannot be loaded,
// which the job reports when it runs. A name is looked for in the current
// folder first: a job writing it there would change which file another
// job's fill finds, so the name as given counts as read too.
QStringList fill_bitmaps(const render_options& o) {
  QStringList used;
  try {
    settings::settings_values values;
    load_effective_settings(o, values);
    for (const render::fill_area area : {render::fill_area::inside, render::fill_area::outside}) {
      const render::fill_spec fill = render::fill_of(values.model, area);
      if (fill.plain) continue;
      used << fill.bitmap;
      const QString& given = area == render::fill_area::inside ? values.model.inside_bitmap : values.model.outside_bitmap;
      if (given != fill.bitmap) used << given;
    }
  } catch (const std::exception&) {
  }
  return used;
}

// The jobs' own files, checked before any job runs: each output must be a
// file of its own, and no job may read what another writes, since which
// comes first depends on the workers. A job that cannot run as given (a
// field or an option it cannot use) is left to fail with its error line.
void check_files(const render_options& options, const std::vector<job_line>& lines) {
  struct named {
    int line = 0;
    QString name;
  };
  // Each file read, by its key, with two of the lines that read it: one
  // of them is not its writer's, if any is.
  struct readers {
    named first, second;
  };
  QHash<QByteArray, int> writers;  // the line that writes each file
  QHash<QByteArray, readers> reads;
  // The fill bitmaps come from the settings file, the preset and the fill
  // lines; jobs that share those share their bitmaps, found once.
  QHash<QString, QStringList> bitmaps_of;
  QHash<QByteArray, QByteArray> dirs;
  QHash<QString, QByteArray> read_keys;  // many jobs read one mask or settings file
  const auto output_of = [&](int line) {
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const job_line& l) { return l.line == line; });
    return job_at(*at).output;
  };
  for (const job_line& l : lines) {
    const job j = job_at(l);
    if (!j.error.isEmpty()) continue;
    render_options o;
    try {
      o = parse_options(options.common_args + j.args);
    } catch (const std::exception&) {
      continue;  // the job reports it when it runs
    }
    const QByteArray key = platform::file_key(j.output, &dirs);
    if (const auto first = writers.constFind(key); first != writers.cend()) {
      const QString name = output_of(*first);
      throw bad_jobs((name == j.output ? QStringLiteral("lines %1 and %2 both write %3: nothing was written")
                                       : QStringLiteral("lines %1 and %2 both write %3 (the same file as %4): "
                                                        "nothing was written"))
                         .arg(*first)
                         .arg(j.line)
                         .arg(j.output, name));
    }
    writers.insert(key, j.line);

    QStringList files{o.mask, o.settings_file};
    if (!o.preset.isEmpty()) files << user_presets_file();
    QString fills = o.settings_file + u'\n' + o.preset;
    for (const set_line& s : o.settings)
      if (s.section.compare(u"Fill Params", Qt::CaseInsensitive) == 0) fills += u'\n' + s.key + u'=' + s.value;
    auto found = bitmaps_of.find(fills);
    if (found == bitmaps_of.end()) found = bitmaps_of.insert(fills, fill_bitmaps(o));
    files += *found;
    for (const QString& file : files) {
      if (file.isEmpty()) continue;
      auto key = read_keys.constFind(file);
      if (key == read_keys.cend()) key = read_keys.insert(file, platform::file_key(file, &dirs));
      readers& r = reads[*key];
      if (r.first.line == 0) r.first = {j.line, file};
      else if (r.second.line == 0 && r.first.line != j.line) r.second = {j.line, file};
    }
  }
  // The first line, in the file's order, that reads what another writes.
  named reader;
  int writer = 0;
  for (auto r = reads.cbegin(); r != reads.cend(); ++r) {
    const auto w = writers.constFind(r.key());
    if (w == writers.cend()) continue;
    const named& other = r->first.line != *w ? r->first : r->second;
    if (other.line != 0 && (reader.line == 0 || other.line < reader.line)) reader = other, writer = *w;
  }
  if (reader.line != 0)
    throw bad_jobs(QStringLiteral("line %1 reads %2, which line %3 writes: the picture would depend on "
                                  "which job runs first; nothing was written")
                       .arg(reader.line)
                       .arg(reader.name)
                       .arg(writer));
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

job_arguments arguments_of(const QJsonObject& fields) {
  const job j = fields_of(fields);
  return {j.args, j.output, j.error};
}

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
