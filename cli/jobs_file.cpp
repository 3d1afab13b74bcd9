// The jobs file read line by line, each line made a job from its fields,
// and the jobs' files checked against each other before any job runs.
#include "cli/jobs_file.h"

#include <algorithm>

#include <unistd.h>

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "cli/headless.h"
#include "cli/jobs.h"
#include "platform/error.h"
#include "platform/local_file.h"
#include "platform/save_file.h"
#include "render/model_inputs.h"

namespace cli {

namespace {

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

// The name of the jobs file in messages.
QString jobs_name(const QString& file) { return file == u"-" ? QStringLiteral("standard input") : file; }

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

}  // namespace

job_arguments arguments_of(const QJsonObject& fields) {
  const job j = fields_of(fields);
  return {j.args, j.output, j.error};
}

// The job of the line; a picture for standard output, which carries the
// report, is its error.
job job_at(const job_line& l) {
  job j = job_of(l.line, QJsonDocument::fromJson(l.text).object());
  if (j.error.isEmpty() && j.output == u"-")
    j.error = QStringLiteral("\"output\" cannot be - here: standard output carries the report lines");
  return j;
}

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

}  // namespace cli
