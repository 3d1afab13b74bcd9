// Any bytes as a jobs file of titlora-render, run on two workers over tiny
// strips and swatches.
//
// Each line that is a JSON object has its file names mapped into the
// scratch directory (the same name to the same file, so that two jobs that
// write one file, or one that reads what another writes, stay so), and its
// size fields dropped (a strip of 8000 x 8000 would measure the renderer's
// speed); every other line and field goes in as it came.
//
// Properties: run_jobs returns 0 or 1 or raises bad_jobs, usage_error or
// platform::error; after bad_jobs nothing was written; otherwise the report
// holds one JSON object a job, in the order of the lines, and a job reported
// ok wrote its file, and 0 means every job was.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/jobs.h"
#include "cli/options.h"
#include "platform/error.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const QStringList file_fields = {"output", "mask", "settings"};
const QStringList size_fields = {"strip", "swatch", "scale", "mask-scale", "threads"};

// The scratch file standing for a name of the input: out<k> in dir with the
// name's own ending where it is one of the kinds, so that the kind's checks
// run. (The fuzzer reads its corpus by relative names: the working folder
// stays.)
QString mapped(const QString& name, const QDir& dir, QHash<QString, QString>& names) {
  if (name == u"-" || name.isEmpty()) return name;
  if (const auto it = names.constFind(name); it != names.cend()) return *it;
  const QString lower = name.toLower();
  const QString ending = lower.endsWith(".png") ? ".png" : lower.endsWith(".bmp") ? ".bmp" : ".txt";
  return names[name] = dir.filePath(QStringLiteral("out%1%2").arg(names.size()).arg(ending));
}

QByteArray tamed(const QByteArray& data, const QDir& dir, int& jobs) {
  QHash<QString, QString> names;
  QByteArray out;
  jobs = 0;
  for (const QByteArray& raw : data.split('\n')) {
    if (!raw.trimmed().isEmpty()) ++jobs;
    QJsonParseError e{};
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject()) {
      out += raw + '\n';
      continue;
    }
    QJsonObject o = doc.object();
    for (const QString& f : size_fields) o.remove(f);
    for (const QString& f : file_fields)
      if (o.contains(f) && o.value(f).isString()) o[f] = mapped(o.value(f).toString(), dir, names);
    out += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
  }
  return out;
}

// The files the jobs wrote, in the scratch directory's jobs folder.
QStringList written(const QDir& dir) { return dir.entryList({"out*"}, QDir::Files); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  QDir dir(fuzz::scratch_path(QStringLiteral("jobs")));
  int jobs = 0;
  const QByteArray lines = tamed(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), dir, jobs);
  if (jobs > 64) return 0;  // a few jobs show every path; thousands only take time
  dir.removeRecursively();
  QDir().mkpath(dir.path());
  const QString file = fuzz::scratch_file(QStringLiteral("jobs.jsonl"), reinterpret_cast<const std::uint8_t*>(lines.constData()),
                                          std::size_t(lines.size()));
  cli::render_options options;
  options.jobs_file = file;
  options.workers = 2;
  options.common_args = {"--strip", "24x12", "--swatch", "5x4", "--no-sync"};

  // The report goes to a file of its own, read back once the jobs are done.
  const QString report_path = fuzz::scratch_path(QStringLiteral("report.jsonl"));
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  if (!std::freopen(report_path.toLocal8Bit().constData(), "w", stdout)) fuzz::require(false, "no report file");
  int status = -1;
  bool refused = false;
  try {
    status = cli::run_jobs(options);
  } catch (const cli::bad_jobs& e) {
    refused = true;
    fuzz::require(*e.what() != '\0', "a refusal without a reason");
  } catch (const cli::usage_error&) {
    refused = true;
  } catch (const platform::error&) {
    refused = true;
  }
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  QFile report(report_path);
  fuzz::require(report.open(QIODevice::ReadOnly), "no report");
  const QList<QByteArray> reported = report.readAll().split('\n');

  if (refused) {
    fuzz::require(written(dir).isEmpty(), "a refused jobs file wrote a picture");
    return 0;
  }
  fuzz::require(status == 0 || status == 1, "an exit status other than 0 or 1");
  int count = 0, last_line = 0;
  bool all_ok = true;
  for (const QByteArray& r : reported) {
    if (r.isEmpty()) continue;
    ++count;
    const QJsonObject o = QJsonDocument::fromJson(r).object();
    fuzz::require(o.contains("ok") && o.contains("line"), "a report line without ok or line");
    const int line = o.value("line").toInt();
    fuzz::require(line > last_line, "report lines out of the order of the lines");
    last_line = line;
    const bool ok = o.value("ok").toBool();
    all_ok = all_ok && ok;
    if (ok) fuzz::require(QFile::exists(o.value("output").toString()), "a job reported ok wrote nothing");
    else fuzz::require(!o.value("error").toString().isEmpty(), "a failed job without its error");
  }
  fuzz::require(count == jobs, "not one report line a job");
  fuzz::require((status == 0) == all_ok, "exit status 0 with a failed job, or 1 without");
  return 0;
}
