// Runs the real titlora-render in a directory of its own, with helpers to
// write its inputs and read its pictures.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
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

struct t_run {
  int code = -1;
  QString out, err;
};

// Runs the program in dir and waits for it.
inline t_run run_in(const QString& dir, const QStringList& args) {
  QProcess p;
  write_failure::start_program(p);
  p.setWorkingDirectory(dir);
  p.start(program(), args);
  EXPECT_TRUE(p.waitForFinished(60000)) << "titlora-render did not finish";
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name) const { return dir_.filePath(name); }

  t_run run(const QStringList& args) const { return run_in(dir_.path(), args); }

  // Renders and reads the picture back; a failure is reported with stderr.
  QImage render(QStringList args, const QString& output = QStringLiteral("out.png")) const {
    args << QStringLiteral("-o") << output;
    const t_run r = run(args);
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

// A pixel as 0x00BBGGRR, alpha dropped.
inline platform::TColor colour_at(const QImage& img, int x, int y) {
  return platform::from_raw(img.pixel(x, y) | 0xFF000000u);
}

}  // namespace cli_fixture
