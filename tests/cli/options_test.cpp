// The command line: what each option sets, and what a bad one says.
#include "cli/options.h"

#include <gtest/gtest.h>

#include "cli_fixture.h"

using cli::parse_options;
using cli::render_options;

namespace {

// Splits at spaces and drops empty pieces, so an argument with a space inside, such as a section
// name, cannot be written this way and needs a list of its own.
QStringList words(const char* line) { return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts); }

}  // namespace

TEST(Options, EachOptionSetsItsField) {
  // Takes in both ways of giving a value, as the next argument and after "=", along with a capital
  // X in a size and a capital file extension.
  const render_options o = parse_options(
      {"--settings", "a.ini", "--set", "Fill Params/Outside Width=3", "--text", "Hello, world", "--set=Font Params/Name=A=B",
       "--mask", "m.png", "--strip", "300x80", "--swatch=20X15", "--replay", "--transparent", "--output", "x.PNG"});
  EXPECT_EQ(o.settings_file, "a.ini");
  // Two --set options and one --text, kept in the order of the command line.
  ASSERT_EQ(o.settings.size(), 3);
  EXPECT_EQ(o.settings[0].section, "Fill Params");
  EXPECT_EQ(o.settings[0].key, "Outside Width");
  EXPECT_EQ(o.settings[0].value, "3");
  EXPECT_EQ(o.settings[1].section, "Font Params");  // --text is a --set of the text, in its place
  EXPECT_EQ(o.settings[1].key, "Text");
  EXPECT_EQ(o.settings[1].value, "Hello, world");
  EXPECT_EQ(o.settings[2].value, "A=B");  // only the first "=" after the key splits
  EXPECT_EQ(o.mask, "m.png");
  EXPECT_EQ(o.strip, QSize(300, 80));
  EXPECT_EQ(o.swatch, QSize(20, 15));
  EXPECT_TRUE(o.replay);
  EXPECT_TRUE(o.transparent);
  EXPECT_EQ(o.output, "x.PNG");
  EXPECT_EQ(o.kind, cli::image_kind::png);

  // The later --strip wins: "auto" clears the 10x10 before it and leaves the strip unset. The
  // swatch is not given, so the check below reads its default.
  const render_options d = parse_options(words("-o y.bmp --strip 10x10 --strip auto"));
  EXPECT_EQ(d.kind, cli::image_kind::bmp);
  EXPECT_FALSE(d.strip.has_value());
  EXPECT_EQ(d.swatch, QSize(59, 44));
  EXPECT_FALSE(d.replay || d.transparent || d.print_settings);
  // These need no output.
  EXPECT_TRUE(parse_options(words("--print-settings")).print_settings);
  EXPECT_TRUE(parse_options(words("-h")).help);
  EXPECT_TRUE(parse_options(words("--version")).version);
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  // The text is a fragment to be found in the message, not the whole of it. 40000x2 is a mere
  // 80000 pixels and still too large, so the length of a side counts by itself. In "-o a.png
  // --mask" the option stands last so that no argument is left to be its value.
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"--repaly -o a.png", "did you mean '--replay'?"},
      {"--colour red -o a.png", "unknown option '--colour'"},
      {"-x -o a.png", "unknown option '-x'"},
      {"-o a.png --mask", "--mask needs a value"},
      {"--strip 0x5 -o a.png", "WIDTHxHEIGHT"},
      {"--strip 300 -o a.png", "WIDTHxHEIGHT"},
      {"--swatch 40000x2 -o a.png", "too large"},
      {"--strip 30000x30000 -o a.png", "too large"},
      {"--set Outside=3 -o a.png", "SECTION/KEY=VALUE"},
      {"--set /Key=3 -o a.png", "SECTION/KEY=VALUE"},
      {"--replay=1 -o a.png", "takes no value"},
      {"-o a.jpg", "must end in .png or .bmp"},
      {"--transparent -o a.bmp", "needs a PNG output"},
      {"--replay", "no output given"},
      {"a.png", "unexpected argument 'a.png'"},
  };
  for (const auto& c : cases) {
    try {
      parse_options(words(c.line));
      // Reached when parse_options returns instead of throwing. It does not end the test, so the
      // remaining rows are still tried. An exception of another type is not caught here and fails
      // the test.
      ADD_FAILURE() << c.line << ": accepted";
    } catch (const cli::usage_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.line << ": " << e.what();
    }
  }
}

// Runs the real program, where the tests above call the parser directly. It needs a suite name of
// its own, since GoogleTest does not allow TEST and TEST_F in one suite.
class CommandLine : public cli_fixture::CliTest {};

// The three cases are an unknown option, a well-formed --set for a key that does not exist, and no
// arguments at all. Each leaves stdout empty and the directory without files.
TEST_F(CommandLine, ABadOptionExitsWith2AndTheUsageOnStderr) {
  for (const QStringList& args : {QStringList{"--bogus", "-o", "a.png"}, QStringList{"--set", "Fill Params/Nope=1", "-o", "a.png"},
                                  QStringList{}}) {
    const cli_fixture::run_result r = run(args);
    EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.startsWith("titlora-render: ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("usage: titlora-render [OPTIONS] -o OUTPUT")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
  }
  const cli_fixture::run_result near = run({"--set", "Fill Params/Outside Widht=3", "-o", "a.png"});
  EXPECT_TRUE(near.err.contains("did you mean 'Fill Params/Outside Width'?")) << near.err.toStdString();
}

TEST_F(CommandLine, HelpAndVersionGoToStdout) {
  const cli_fixture::run_result help = run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.startsWith("usage: titlora-render")) << help.out.toStdString();
  EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
  const cli_fixture::run_result version = run({"--version"});
  EXPECT_EQ(version.code, 0);
  // Compared up to "1." so that a new minor version does not break the test.
  EXPECT_TRUE(version.out.startsWith("titlora-render 1.")) << version.out.toStdString();
}
