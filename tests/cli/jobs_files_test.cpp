// titlora-render --jobs against jobs files made to lose data: names cut at a
// NUL, one file under two names, a job reading what another writes, pictures
// to the report's own stream, and lines without end.
#include <sys/resource.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_fixture.h"

namespace {

using cli_fixture::report;
using cli_fixture::run_result;

class JobsFiles : public cli_fixture::CliTest {
 protected:
  run_result run_jobs(const QByteArray& jobs, const QStringList& more = {}) {
    write_file("jobs.txt", jobs);
    return run(QStringList{"--jobs", "jobs.txt"} + more);
  }
};

}  // namespace

// The NUL would end the name where the system reads it: "v.txt\0.png" would
// write v.txt.
TEST_F(JobsFiles, ANameHoldingANulFailsItsJobAndWritesNothingThere) {
  write_file("v.txt", "the user's notes");
  write_file("base.ini", "[Fill Params]\nOutside Width=2\n");
  const struct {
    const char* json;
    const char* says;
  } cases[] = {
      {R"({"output": "v.txt\u0000.png"})", "-o v.txt\\x00.png: its name holds a NUL character"},
      {R"({"output": "a.png", "mask": "v.txt\u0000.png"})", "--mask v.txt\\x00.png: its name holds a NUL character"},
      {R"({"output": "b.png", "settings": "base.ini\u0000.png"})", "--settings base.ini\\x00.png: its name holds a NUL"},
      {R"({"output": "c.png", "set": {"Fill Params/Inside Plain Colr": 0, "Fill Params/Inside Bitmap": "v.txt\u0000.bmp"}})",
       "Fill Params/Inside Bitmap v.txt\\x00.bmp: its name holds a NUL character"},
      {R"({"output": "d.png", "set": {"Fill Params/Outside Bitmap": "v.txt\u0000.bmp"}})",
       "Fill Params/Outside Bitmap v.txt\\x00.bmp: its name holds a NUL character"},
  };
  QByteArray jobs;
  for (const auto& c : cases) jobs += QByteArray(c.json) + '\n';
  const run_result r = run_jobs(jobs + R"({"output": "ok.png"})" + '\n');
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  const QList<QJsonObject> lines = report(r.out);
  ASSERT_EQ(lines.size(), int(std::size(cases)) + 1) << r.out.toStdString();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(lines[i]["ok"].toBool()) << cases[i].json;
    EXPECT_TRUE(lines[i]["error"].toString().contains(cases[i].says)) << lines[i]["error"].toString().toStdString();
  }
  EXPECT_TRUE(lines.back()["ok"].toBool());
  EXPECT_EQ(read_file("v.txt"), "the user's notes");
  EXPECT_EQ(files(), (QStringList{"base.ini", "jobs.txt", "ok.png", "v.txt"}));
}

// Outputs are told apart by the file they reach, and a job may not read a
// file that another writes; either refuses the whole file before anything
// is written, naming both lines.
TEST_F(JobsFiles, OneFileWrittenTwiceOrReadAndWrittenIsRefusedNamingBothLines) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("real"));
  ASSERT_EQ(symlink("real", path("link").toLocal8Bit().constData()), 0);
  write_file("real/old.png", "an old picture");
  ASSERT_EQ(link(path("real/old.png").toLocal8Bit().constData(), path("hard.png").toLocal8Bit().constData()), 0);
  QImage tile(3, 2, QImage::Format_RGB32);
  tile.fill(qRgb(10, 200, 30));
  ASSERT_TRUE(tile.save(path("tile.bmp")));
  write_file("fills.ini", "[Fill Params]\nOutside Plain Colr=0\nOutside Bitmap=m.bmp\n");
  const struct {
    QByteArray jobs;
    const char* says;
  } cases[] = {
      {"{\"output\": \"real/a.png\"}\n{\"output\": \"b.png\"}\n{\"output\": \"link/a.png\"}\n",
       "lines 1 and 3 both write link/a.png (the same file as real/a.png): nothing was written"},
      {"{\"output\": \"real/old.png\"}\n{\"output\": \"hard.png\"}\n", "lines 1 and 2 both write hard.png"},
      {"{\"output\": \"real/../b.png\"}\n{\"output\": \"b.png\"}\n", "lines 1 and 2 both write b.png"},
      {"{\"output\": \"m.png\"}\n{\"output\": \"o.png\", \"mask\": \"link/../m.png\"}\n",
       "line 2 reads link/../m.png, which line 1 writes"},
      {"{\"output\": \"o.png\", \"set\": {\"Fill Params/Inside Plain Colr\": 0, \"Fill Params/Inside Bitmap\": "
       "\"m.bmp\"}}\n{\"output\": \"m.bmp\"}\n",
       "line 1 reads m.bmp, which line 2 writes"},
      {"{\"output\": \"o.png\", \"settings\": \"fills.ini\"}\n{\"output\": \"m.bmp\"}\n",
       "line 1 reads m.bmp, which line 2 writes"},
      {"{\"output\": \"o.png\", \"settings\": \"x.ini\"}\n{\"output\": \"x.ini\", \"format\": \"png\"}\n",
       "line 1 reads x.ini, which line 2 writes"},
      // Jade.bmp is a texture the program has; one written in the current
      // folder would be found first.
      {"{\"output\": \"o.png\", \"set\": {\"Fill Params/Inside Plain Colr\": 0}}\n{\"output\": \"Jade.bmp\"}\n",
       "line 1 reads Jade.bmp, which line 2 writes"},
  };
  for (const auto& c : cases) {
    const run_result r = run_jobs(c.jobs);
    EXPECT_EQ(r.code, 2) << c.says << "\n" << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    EXPECT_EQ(r.out, QString()) << c.says;
    EXPECT_EQ(files(), (QStringList{"fills.ini", "hard.png", "jobs.txt", "tile.bmp"})) << c.says;
    EXPECT_EQ(read_file("hard.png"), "an old picture");
  }
  // A plain fill reads no bitmap, and a job may read the file it writes
  // itself: the read comes first.
  const run_result r = run_jobs(
      "{\"output\": \"tile.bmp\", \"set\": {\"Fill Params/Inside Plain Colr\": 0, \"Fill Params/Inside Bitmap\": "
      "\"tile.bmp\"}}\n{\"output\": \"m.bmp\", \"set\": {\"Fill Params/Outside Bitmap\": \"tile.bmp\"}}\n");
  EXPECT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
}

TEST_F(JobsFiles, StandardOutputIsNoJobsOutput) {
  const run_result r = run_jobs("{\"output\": \"-\"}\n{\"output\": \"-\", \"format\": \"bmp\"}\n{\"output\": \"a.png\"}\n");
  EXPECT_EQ(r.code, 1);
  const QList<QJsonObject> lines = report(r.out);
  ASSERT_EQ(lines.size(), 3) << r.out.toStdString();  // nothing but report lines
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(lines[i]["error"].toString(), "\"output\" cannot be - here: standard output carries the report lines");
  EXPECT_TRUE(lines[2]["ok"].toBool());
}

// Standard input or a file that never ends a line is refused at the limit,
// before anything is written, naming the line.
TEST_F(JobsFiles, ALineLongerThanOneMebibyteIsRefusedNamingIt) {
  QProcess p;
  p.setWorkingDirectory(dir_.path());
  p.setStandardInputFile("/dev/zero");
  p.start(cli_fixture::program(), {"--jobs", "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_EQ(p.readAllStandardError(),
            "titlora-render: standard input line 1 is longer than 1048576 bytes (1 MiB), the most a job may take: "
            "shorten its text or its fields\n");
  // A line of exactly the limit is a line like any other.
  const QByteArray head = "{\"output\": \"a.png\", \"text\": \"";
  const QByteArray exact = head + QByteArray((1 << 20) - head.size() - 2, 'W') + "\"}";
  run_result r = run_jobs("{\"output\": \"b.png\"}\n" + exact + "\n{\"nope\": 1}\n");
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  const QList<QJsonObject> lines = report(r.out);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[1]["line"].toInt(), 2);
  EXPECT_EQ(lines[2]["line"].toInt(), 3);
  ASSERT_TRUE(QFile::remove(path("b.png")));
  r = run_jobs("{\"output\": \"b.png\"}\n" + exact + "W\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.contains("jobs.txt line 2 is longer than 1048576 bytes")) << r.err.toStdString();
  EXPECT_FALSE(exists("b.png"));
  // Lines of nothing to trim, the last without its line feed, are each
  // kept whole while the next is read.
  r = run_jobs("{\"output\":\"c.png\",\"text\":\"one\"}\n{\"output\":\"d.png\",\"text\":\"two\"}");
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(report(r.out).size(), 2);
}

// Under a limit of memory that leaves room for two or three threads, -j 64
// and --threads 64 cannot have their threads: the work goes to those that
// could be made, with the same bytes, and nothing aborts.
TEST_F(JobsFiles, ThreadsThatCannotBeMadeLeaveTheWorkToThoseThatCould) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
  QByteArray jobs;
  for (int i = 0; i < 64; ++i) jobs += "{\"output\": \"j" + QByteArray::number(i) + ".png\", \"text\": \"T\"}\n";
  write_file("jobs.txt", jobs);
  const auto limited = [&](const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    p.setChildProcessModifier([] {
      // Each thread's stack is as large as this limit: two or three fit,
      // and leave the jobs room enough.
      const rlimit stack{rlim_t{256} << 20, rlim_t{256} << 20}, memory{rlim_t{1} << 30, rlim_t{1} << 30};
      setrlimit(RLIMIT_STACK, &stack);
      setrlimit(RLIMIT_AS, &memory);
    });
    p.start(cli_fixture::program(), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return run_result{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                      QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  };
  const run_result r = limited({"--jobs", "jobs.txt", "-j", "64", "--no-sync"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out.count("\"ok\": true"), 64) << r.out.toStdString();
  const QStringList big{"--text", "Wide", "--strip", "2000x1500"};  // 11 bands
  EXPECT_EQ(limited(big + QStringList{"--threads", "64", "-o", "many.png"}).code, 0);
  EXPECT_EQ(run(big + QStringList{"--threads", "1", "-o", "one.png"}).code, 0);
  EXPECT_EQ(read_file("many.png"), read_file("one.png"));
  EXPECT_EQ(read_file("j0.png"), read_file("j63.png"));
}

// Report lines are written as the toolkit's JSON writer writes them, every
// character of a name included.
TEST_F(JobsFiles, ReportLinesAreTheJsonOfTheirTexts) {
  const QString odd = QStringLiteral("a\"b\\c/d") + QChar(1) + QStringLiteral("\b\f\n\r\t") + QChar(0x1F) +
                      QChar(0x7F) + QString::fromUtf8("é€𝄞") + QChar(0x2028);
  const QByteArray field = QJsonDocument(QJsonObject{{odd, 1}}).toJson(QJsonDocument::Compact);
  const run_result r = run_jobs(field + '\n');
  EXPECT_EQ(r.code, 1);
  const QString error = QStringLiteral("no field \"%1\"").arg(odd);
  const QByteArray array = QJsonDocument(QJsonArray{error}).toJson(QJsonDocument::Compact);
  EXPECT_EQ(r.out.toUtf8(), "{\"line\": 1, \"ok\": false, \"error\": " + array.mid(1, array.size() - 2) + "}\n");
}
