// titlora-render and titlora against hostile inputs: arguments the toolkit
// would take for its own, names that are not UTF-8, pipes, pictures cut
// short and values with control characters.
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace {

using cli_fixture::CliTest;
using cli_fixture::run_result;

using HostileInput = CliTest;

// The toolkit's own options, which it would take with the argument after
// them wherever they stand.
const QStringList toolkit_options = {"-platform", "-display", "--platform", "-style", "-reverse", "-qwindowgeometry"};

// Each option is tried in three runs. As the value of --text it is plain text and a picture is
// written, while in an option's place it ends the renderer, and then the window program, with exit
// 2. A toolkit that saw the arguments first would remove the option and the text would lose its
// value.
TEST_F(HostileInput, ToolkitOptionsAreTextForTheRendererAndUnknownOptionsForBoth) {
  for (const QString& option : toolkit_options) {
    // As the text to render, the value of --text.
    const run_result text = run({"--text", option, "-o", "text.png"});
    EXPECT_EQ(text.code, 0) << option.toStdString() << ": " << text.err.toStdString();
    EXPECT_FALSE(QImage(path("text.png")).isNull()) << option.toStdString();
    // Removed before the next option comes round, since a picture left here would satisfy the
    // isNull check for a run that wrote none.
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
    // The whole of stderr is compared, so a line printed by the toolkit itself would fail here as
    // well. The message names the option and not the "offscreen" after it.
    EXPECT_EQ(read_file("stderr.txt"), QStringLiteral("titlora: unrecognized option '%1'\n"
                                                      "Try 'titlora --help' for more information.\n")
                                           .arg(option)
                                           .toUtf8());
  }
}

// run_bytes gives back the exit code, and the output is read from stdout.txt and stderr.txt, so
// each read has to come before the next run.
TEST_F(HostileInput, TheWindowAnswersHelpAndVersionAndRefusesFileArguments) {
  const QString window = cli_fixture::window_program();
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), window, {"--help"}), 0);
  const QByteArray help = read_file("stdout.txt");
  EXPECT_TRUE(help.startsWith("Usage: titlora [OPTION]...\n")) << help.toStdString();
  EXPECT_TRUE(help.contains("titlora.ini")) << help.toStdString();
  for (const char* line : {"\n  -h, --help ", "\n      --version "}) EXPECT_TRUE(help.contains(line)) << line;
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), window, {"--version"}), 0);
  EXPECT_EQ(read_file("stdout.txt"), "titlora 1.01\n");
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), window, {"title.ini"}), 2);
  EXPECT_TRUE(read_file("stderr.txt").startsWith("titlora: unexpected argument 'title.ini'"));
  // A longer word that begins with a known option is not taken for that option.
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), window, {"--versions"}), 2);
}

// 0xE9 or 0xE8 followed by a full stop is not valid UTF-8. Decoding to a QString would turn both
// bytes into the same replacement character, and the two names would end up as one file, so the
// arguments are passed as byte arrays.
TEST_F(HostileInput, NamesThatAreNotUtf8AreTheBytesGiven) {
  const QString renderer = cli_fixture::program();
  for (const QByteArray name : {QByteArray("caf\xE9.png"), QByteArray("caf\xE8.png")})
    EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), renderer, {"--text", name, "-o", name}), 0) << read_file("stderr.txt").toStdString();
  // The path is joined as bytes and given straight to stat, so that the check itself does not
  // decode the names.
  const QByteArray base = QFile::encodeName(dir_.path()) + '/';
  for (const QByteArray name : {QByteArray("caf\xE9.png"), QByteArray("caf\xE8.png")}) {
    struct stat st {};
    EXPECT_EQ(stat((base + name).constData(), &st), 0) << name.toHex().toStdString();
    EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_size > 0);
  }
  // A message names a file as given.
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), renderer, {"--mask", "caf\xE7.png", "-o", "masked.png"}), 1);
  // Byte for byte: 0xE7 has to come out on stderr as it went in, neither replaced nor escaped.
  EXPECT_EQ(read_file("stderr.txt"), "titlora-render: cannot read mask caf\xE7.png: no such file\n");
  // A picture under such a name is read as a mask.
  EXPECT_EQ(cli_fixture::run_bytes(dir_.path(), renderer, {"--mask", "caf\xE9.png", "-o", "masked.png"}), 0)
      << read_file("stderr.txt").toStdString();
  for (const QByteArray name : {QByteArray("caf\xE9.png"), QByteArray("caf\xE8.png")})
    EXPECT_EQ(unlink((base + name).constData()), 0);  // QTemporaryDir would not find them
}

// Opening a FIFO for reading blocks until something opens it for writing, and nothing does here.
// The program has to look at the kind of file before it opens it, or the run would hang. Mode 0600
// lets the owner read the pipe, so permission is not the reason for the refusal.
TEST_F(HostileInput, PipesAreRefusedAsInputsWithoutWaiting) {
  ASSERT_EQ(mkfifo(path("pipe").toLocal8Bit().constData(), 0600), 0);
  // Each text is all that follows the program's name on stderr, as the loop compares for equality.
  // The bitmap rows set the matching Plain Colr to 0 in the same run.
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
    EXPECT_EQ(r.err.toStdString(), std::string("titlora-render: ") + c.says + "\n");
    EXPECT_FALSE(exists("out.png"));
  }
}

// A BMP keeps its header at the front, so the first half of the file still gives the picture's
// size but lacks part of the pixel data.
TEST_F(HostileInput, AMaskCutShortIsRefusedNamingTheFile) {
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
  // The whole picture is accepted, so the refusal above comes from the cut and not from what the
  // mask shows.
  EXPECT_EQ(run({"--mask", "whole.bmp", "-o", "out.png"}).code, 0);
}

TEST_F(HostileInput, PrintSettingsShowsControlCharactersEscapedAndEverythingAfterThem) {
  // An array and not a pointer, because the text has a NUL after "a": sizeof less one drops just
  // the closing NUL, where a length found by strlen would stop at "Text=a".
  static const char controls[] = "[Font Params]\nText=a\0b\tc\x1b[31m\x7f\\x\n";
  write_file("controls.ini", QByteArray(controls, sizeof controls - 1));
  const run_result plain = run({"--print-settings"});
  const run_result r = run({"--settings", "controls.ini", "--print-settings"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  // A backslash already in the value is printed as it is, so the final \x here is the file's own
  // text and not an escape.
  EXPECT_TRUE(r.out.contains("\nText=a\\x00b\\x09c\\x1b[31m\\x7f\\x\n")) << r.out.toStdString();
  // Every line is there, the last key included.
  EXPECT_EQ(r.out.count('\n'), plain.out.count('\n'));
  // The output ends with a line break, which leaves an empty last field, so counting from -2 takes
  // in the last real line.
  EXPECT_EQ(r.out.section('\n', -2), plain.out.section('\n', -2));
}

}  // namespace
