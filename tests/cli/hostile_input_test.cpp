// titlora-render and titlora against hostile inputs: arguments the toolkit
// would take for its own, names that are not UTF-8, pipes, pictures cut
// short and values with control characters.
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "platform/write_failure.h"

namespace {

using cli_fixture::CliTest;
using cli_fixture::run_result;

using HostileInput = CliTest;

// The toolkit's own options, which it would take with the argument after
// them wherever they stand.
const QStringList toolkit_options = {"-platform", "-display", "--platform", "-style", "-reverse", "-qwindowgeometry"};

// Each option is tried three ways: as the value of --text, loose among the renderer's arguments,
// and given to the window. "offscreen" follows it in the last two because that is the argument the
// toolkit would swallow along with the option. Code 2 marks a command line that was refused, where
// code 1 elsewhere in these tests marks a run that failed.
TEST_F(HostileInput, ToolkitOptionsAreTextForTheRendererAndUnknownOptionsForBoth) {
  for (const QString& option : toolkit_options) {
    // As the text to render, the value of --text.
    const run_result text = run({"--text", option, "-o", "text.png"});
    EXPECT_EQ(text.code, 0) << option.toStdString() << ": " << text.err.toStdString();
    EXPECT_FALSE(QImage(path("text.png")).isNull()) << option.toStdString();
    // Removing the picture keeps the next option honest: without this, a run that wrote nothing
    // would still find the text.png of the option before it.
    EXPECT_EQ(QFile::remove(path("text.png")), true);
    // Anywhere else, an option the renderer does not know.
    const run_result alone = run({"--text", "Hi", option, "offscreen", "-o", "alone.png"});
    EXPECT_EQ(alone.code, 2) << option.toStdString();
    EXPECT_TRUE(alone.err.contains(QStringLiteral("unknown option '%1'").arg(option))) << alone.err.toStdString();
    EXPECT_FALSE(exists("alone.png"));
    // The window takes none of them, and says so before it opens.
    const int code = cli_fixture::run_bytes(dir_.path(), cli_fixture::window_program(),
                                            {option.toUtf8(), "offscreen"});
    EXPECT_EQ(code, 2) << option.toStdString();
    // Comparing the whole of stderr.txt, not a part of it, also shows that the toolkit printed
    // nothing of its own before or after the refusal.
    EXPECT_EQ(read_file("stderr.txt"), QStringLiteral("titlora: unrecognized option '%1'\n"
                                                      "Try 'titlora --help' for more information.\n")
                                           .arg(option)
                                           .toUtf8());
  }
}

TEST_F(HostileInput, TheWindowAnswersHelpAndVersionAndRefusesFileArguments) {
  const QString window = cli_fixture::window_program();
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), window, {"--help"}), 0);
  // Taken out now because the --version run below puts its own output in the same stdout.txt.
  const QByteArray help = read_file("stdout.txt");
  EXPECT_TRUE(help.startsWith("Usage: titlora [OPTION]...\n")) << help.toStdString();
  EXPECT_TRUE(help.contains("titlora.ini")) << help.toStdString();
  for (const char* line : {"\n  -h, --help ", "\n      --version "}) EXPECT_TRUE(help.contains(line)) << line;
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), window, {"--version"}), 0);
  EXPECT_EQ(read_file("stdout.txt"), "titlora 1.01\n");
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), window, {"title.ini"}), 2);
  EXPECT_TRUE(read_file("stderr.txt").startsWith("titlora: unexpected argument 'title.ini'"));
  // One letter more than a known option is still an unknown one: matching by prefix would answer
  // --versions with the version and code 0.
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), window, {"--versions"}), 2);
}

// The two names differ in a single byte, and neither is valid UTF-8. Decoding them with a
// replacement character would turn both into the same name, so the second picture would land on
// the first. Both runs would still exit 0, which is why the files are looked up one by one
// afterwards.
TEST_F(HostileInput, NamesThatAreNotUtf8AreTheBytesGiven) {
  const QString renderer = cli_fixture::program();
  for (const QByteArray name : {QByteArray("caf\xE9.png"), QByteArray("caf\xE8.png")})
    EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), renderer, {"--text", name, "-o", name}), 0) << read_file("stderr.txt").toStdString();
  // The path is built as bytes and handed to stat and unlink directly, so that the check does not
  // pass through the same name conversion that it is testing.
  const QByteArray base = QFile::encodeName(dir_.path()) + '/';
  for (const QByteArray name : {QByteArray("caf\xE9.png"), QByteArray("caf\xE8.png")}) {
    struct stat st {};
    EXPECT_EQ(stat((base + name).constData(), &st), 0) << name.toHex().toStdString();
    EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_size > 0);
  }
  // A message names a file as given.
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), renderer, {"--mask", "caf\xE7.png", "-o", "masked.png"}), 1);
  // The raw byte E7 is expected back unchanged: it is not among the control characters that
  // messages escape.
  EXPECT_EQ(read_file("stderr.txt"), "titlora-render: cannot read mask caf\xE7.png: no such file\n");
  // A picture under such a name is read as a mask.
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), renderer, {"--mask", "caf\xE9.png", "-o", "masked.png"}), 0)
      << read_file("stderr.txt").toStdString();
  for (const QByteArray name : {QByteArray("caf\xE9.png"), QByteArray("caf\xE8.png")})
    EXPECT_EQ(unlink((base + name).constData()), 0);  // QTemporaryDir would not find them
}

TEST_F(HostileInput, PipesAreRefusedAsInputsWithoutWaiting) {
  // Opening a pipe to read normally blocks until someone opens it to write, and nobody does here.
  // A renderer that simply opened its input would hang, so the refusal has to come from the kind
  // of file. Mode 0600 lets the owner open it, which rules out a refusal for lack of permission.
  ASSERT_EQ(mkfifo(path("pipe").toLocal8Bit().constData(), 0600), 0);
  // The two bitmap cases also set Plain Colr to 0, since a plain fill reads no bitmap and the pipe
  // would go unnoticed.
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{"--mask", "pipe"}, "cannot read mask pipe: it is not a regular file"},
      {{"--settings", "pipe"}, "cannot read settings file pipe: it is not a regular file"},
      {{"--settings", "pipe", "--print-settings"}, "cannot read settings file pipe: it is not a regular file"},
      {{"--set", "Fill Params/Inside Plain Colr=0", "--set", "Fill Params/Inside Bitmap=pipe"},
       "cannot read inside fill bitmap pipe: it is not a regular file"},
      {{"--set", "Fill Params/Outside Plain Colr=0", "--set", "Fill Params/Outside Bitmap=pipe"},
       "cannot read outside fill bitmap pipe: it is not a regular file"},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.args + QStringList{"-o", "out.png"});
    EXPECT_EQ(r.code, 1) << c.says;
    // Equality on the full text means one line and nothing else, so a second complaint about the
    // same pipe would fail here.
    EXPECT_EQ(r.err.toStdString(), std::string("titlora-render: ") + c.says + "\n");
    EXPECT_FALSE(exists("out.png"));
  }
}

TEST_F(HostileInput, AMaskCutShortIsRefusedNamingTheFile) {
  // A dark block of 20 x 10 pixels on light grey. The 1200 pixels far outweigh the BMP header, so
  // half of the bytes keeps the header, still promising 40 x 30, and loses pixel rows.
  QImage mask(40, 30, QImage::Format_RGB32);
  mask.fill(qRgb(192, 192, 192));
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) mask.setPixel(x, y, qRgb(0, 0, 0));
  ASSERT_TRUE(mask.save(path("whole.bmp")));
  const QByteArray whole = read_file("whole.bmp");
  write_file("half.bmp", whole.left(whole.size() / 2));
  const run_result r = run({"--mask", "half.bmp", "-o", "out.png"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.startsWith("titlora-render: cannot read mask half.bmp: the file is cut short")) << r.err.toStdString();
  EXPECT_FALSE(exists("out.png"));
  // The uncut file must render, which shows that the cut caused the refusal and not the picture
  // itself. It runs last because it writes the out.png that must not exist above.
  EXPECT_EQ(run({"--mask", "whole.bmp", "-o", "out.png"}).code, 0);
}

TEST_F(HostileInput, PrintSettingsShowsControlCharactersEscapedAndEverythingAfterThem) {
  static const char controls[] = "[Font Params]\nText=a\0b\tc\x1b[31m\x7f\\x\n";
  // The length is passed because the text holds a NUL: taken as a C string it would end at
  // "Text=a". The 1 taken off is the terminator that the compiler adds.
  write_file("controls.ini", QByteArray(controls, sizeof controls - 1));
  // The default settings serve as the measure for the number of lines and for the last line, so
  // this test needs no change when a setting is added.
  const run_result plain = run({"--print-settings"});
  const run_result r = run({"--settings", "controls.ini", "--print-settings"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  // Each control character becomes \x and two lowercase hex digits, the tab included (\x09). A
  // backslash already in the text stays single, so the value's own final \x is printed as it
  // stands.
  EXPECT_TRUE(r.out.contains("\nText=a\\x00b\\x09c\\x1b[31m\\x7f\\x\n")) << r.out.toStdString();
  // Every line is there, the last key included.
  EXPECT_EQ(r.out.count('\n'), plain.out.count('\n'));
  // Section -2 runs from the second last field to the end: with a closing line feed that is the
  // last line and the empty field after it.
  EXPECT_EQ(r.out.section('\n', -2), plain.out.section('\n', -2));
}

// Output that goes nowhere is a failure, whichever program writes it and
// however it fails: a full device, a stream that was closed (whose number
// a picture's file must not take), a file past the size limit, which must
// not kill the program with no word.
TEST_F(HostileInput, EveryWriteToStandardOutputIsCheckedInBothPrograms) {
  write_file("jobs.txt", "{\"output\": \"a.png\"}\n{\"output\": \"b.png\"}\n");
  const QString window = cli_fixture::window_program(), renderer = cli_fixture::program();
  // "says" stops before the reason, which depends on how the output fails and is added from the
  // table of ways below. Eight commands by three ways make 24 runs.
  const struct {
    QString program;
    QList<QByteArray> args;
    const char* says;
  } cases[] = {
      {window, {"--help"}, "titlora: cannot write to standard output: "},
      {window, {"--version"}, "titlora: cannot write to standard output: "},
      {renderer, {"--help"}, "titlora-render: cannot write the usage text to standard output: "},
      {renderer, {"--version"}, "titlora-render: cannot write the version to standard output: "},
      {renderer, {"--print-settings"}, "titlora-render: cannot write the settings to standard output: "},
      {renderer, {"--list-presets"}, "titlora-render: cannot write the presets' names to standard output: "},
      {renderer, {"-o", "-"}, "titlora-render: cannot write the image to standard output: "},
      {renderer, {"--jobs", "jobs.txt", "-j", "1"}, "titlora-render: cannot write the jobs' report to standard output: "},
  };
  using cli_fixture::out_to;
  for (const auto& c : cases) {
    const std::string name = (QFileInfo(c.program).fileName() + ' ' + c.args.join(' ')).toStdString();
    // A closed stream 1 is the subtle way: the system gives a newly opened file the lowest free
    // number, so the first file opened could become standard output and receive whatever is
    // printed.
    const struct {
      out_to to;
      const char* reason;
    } ways[] = {{out_to::dev_full, "the disk is full"}, {out_to::closed, "Bad file descriptor"}, {out_to::appended, "the disk is full"}};
    for (const auto& way : ways) {
      int code = 0;
      if (way.to == out_to::appended) {
        // Standard output already at the limit, standard error with room.
        write_file("stdout.txt", QByteArray(256, '.'));
        // The file already holds 256 bytes and the limit is 256, so the first byte appended fails,
        // while stderr.txt starts empty and has room for the message. The guard lives only for
        // this run, so the test can write its files freely again.
        write_failure::full_disk full(256);
        code = cli_fixture::run_bytes(dir_.path(), c.program, c.args, way.to);
      } else {
        code = cli_fixture::run_bytes(dir_.path(), c.program, c.args, way.to);
      }
      EXPECT_EQ(code, 1) << name << " to " << int(way.to);
      EXPECT_EQ(read_file("stderr.txt").toStdString(), c.says + std::string(way.reason) + '\n') << name << " to " << int(way.to);
    }
  }
  // No report line went into a picture through a closed stream's number.
  for (const char* picture : {"a.png", "b.png"})
    if (exists(picture)) EXPECT_FALSE(QImage(path(picture)).isNull()) << picture;
}

// A name is echoed on standard error as --print-settings prints it.
TEST_F(HostileInput, ControlCharactersInNamesAreEscapedOnStandardError) {
  const QString renderer = cli_fixture::program();
  // Only the start of each message is compared, because some go on after the quoted name.
  const struct {
    QString program;
    QList<QByteArray> args;
    QByteArray says;
  } cases[] = {
      {renderer, {"--preset", "\x1b[31mX", "-o", "m.png"}, "titlora-render: no preset '\\x1b[31mX'"},
      {renderer, {"--mask", "a\rb\x7f.png", "-o", "m.png"}, "titlora-render: cannot read mask a\\x0db\\x7f.png: no such file\n"},
      {renderer, {"--set", "Font\x1b Params/Size=3", "-o", "m.png"}, "titlora-render: --set: no setting 'Font\\x1b Params/Size'"},
      {cli_fixture::window_program(), {"--\x1b]0;owned\x07"}, "titlora: unrecognized option '--\\x1b]0;owned\\x07'\n"},
  };
  for (const auto& c : cases) {
    cli_fixture::run_bytes(dir_.path(), c.program, c.args);
    const QByteArray err = read_file("stderr.txt");
    EXPECT_TRUE(err.startsWith(c.says)) << err.toStdString();
    // The search covers the whole output, so a raw character after the compared start is caught
    // too. The line feed is not in the list because messages end with one.
    for (const char control : {'\x1b', '\r', '\x7f', '\x07'}) EXPECT_FALSE(err.contains(control)) << err.toStdString();
  }
}

}  // namespace
