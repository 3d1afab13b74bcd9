// Runs the real titlora-render in a directory of its own, with helpers to
// write its inputs and read its pictures.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "platform/write_failure.h"
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/color.h"

namespace cli_fixture {

inline QString program() {
#ifdef TITLORA_RENDER
  return QStringLiteral(TITLORA_RENDER);
#else
  // Every executable lands in the build root.
  return QCoreApplication::applicationDirPath() + QStringLiteral("/titlora-render");
#endif
}

struct run_result {
  int code = -1;
  QString out, err;
};

// Runs the program in dir and waits for it.
inline run_result run_in(const QString& dir, const QStringList& args) {
  QProcess p;
  write_failure::start_program(p);
  p.setWorkingDirectory(dir);
  p.start(program(), args);
  EXPECT_TRUE(p.waitForFinished(60000)) << "titlora-render did not finish";
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// The window's program, beside titlora-render.
inline QString window_program() { return QFileInfo(program()).absolutePath() + QStringLiteral("/titlora"); }

// Where run_bytes sends standard output.
// appended: at the end of stdout.txt, as it is.
enum class out_to { file, appended, dev_full, closed };

// Runs exe in dir with arguments as raw bytes (QProcess would make them
// UTF-8), standard output (unless out says otherwise) and error to files
// there; gives the exit status, or -1 for a program that did not exit by
// itself.
inline int run_bytes(const QString& dir, const QString& exe, const QList<QByteArray>& args,
                     out_to out_mode = out_to::file) {
  QList<QByteArray> words{QFile::encodeName(exe)};
  words += args;
  std::vector<char*> argv;
  for (QByteArray& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const QByteArray out = QFile::encodeName(dir + "/stdout.txt"), err = QFile::encodeName(dir + "/stderr.txt");
  if (out_mode == out_to::file) posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out_mode == out_to::appended) posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_APPEND, 0);
  if (out_mode == out_to::dev_full) posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  if (out_mode == out_to::closed) posix_spawn_file_actions_addclose(&actions, 1);
  posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const QByteArray here = QFile::encodeName(QDir::currentPath());
  const bool moved = chdir(QFile::encodeName(dir).constData()) == 0;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  write_failure::default_signals(attributes);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (moved) EXPECT_EQ(chdir(here.constData()), 0);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
  if (spawned != 0) return -1;
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name) const { return dir_.filePath(name); }

  run_result run(const QStringList& args) const { return run_in(dir_.path(), args); }

  // Renders and reads the picture back; a failure is reported with stderr.
  QImage render(QStringList args, const QString& output = QStringLiteral("out.png")) const {
    args << QStringLiteral("-o") << output;
    const run_result r = run(args);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return QImage(path(output));
  }

  void write_file(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray read_file(const QString& name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  bool exists(const QString& name) const { return QFile::exists(path(name)); }
  // The files the directory holds.
  QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden); }

  QTemporaryDir dir_;
};

// The report --jobs writes on standard output, a JSON object a line, parsed.
inline QList<QJsonObject> report(const QString& out) {
  QList<QJsonObject> lines;
  for (const QString& l : out.split('\n', Qt::SkipEmptyParts)) lines << QJsonDocument::fromJson(l.toUtf8()).object();
  return lines;
}

// A pixel as 0x00BBGGRR, alpha dropped.
inline platform::bgr_color colour_at(const QImage& img, int x, int y) {
  return platform::from_raw(img.pixel(x, y) | 0xFF000000u);
}

}  // namespace cli_fixture
