// titlora-render --serve: every page, the same bytes as the command line,
// every refusal in the command line's words, and the caching headers.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serve_fixture.h"

using serve_fixture::server;

namespace {

// The result is dereferenced unchecked, so the caller must already know that an answer came. A
// body that is not a JSON object, or has no "error", gives an empty string, which fails a
// comparison with expected words instead of crashing.
QString error_of(const httplib::Result& r) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object()["error"].toString();
}

}  // namespace

// A GET query, or a POST body, renders what the same fields render on the
// command line, byte for byte.
TEST(Serve, RenderGivesTheCommandLinesBytes) {
  server s;
  httplib::Client c = s.client();
  // A row holds one request and the arguments that should come to the same picture. The query side
  // is URL-encoded and the argument side is plain: %20 and + both stand for a blank, and %0A for
  // the line break in "Two\nlines".
  const struct {
    const char* query;  // GET /render?query, or a POST body when it starts with '{'
    QStringList args;
    const char* type;
  } cases[] = {
      {"", {}, "image/png"},
      {"text=Hello&set=Font%20Params/Size=48&set=Fill%20Params/Outside%20Width=3",
       {"--text", "Hello", "--set", "Font Params/Size=48", "--set", "Fill Params/Outside Width=3"}, "image/png"},
      {"text=Hi+there&format=bmp&strip=200x60", {"--text", "Hi there", "--format", "bmp", "--strip", "200x60"},
       "image/bmp"},
      {"text=Wy&transparent&preset=Chrome", {"--text", "Wy", "--transparent", "--preset", "Chrome"}, "image/png"},
      {"text=Two%0Alines&scale=2&mask-scale=2", {"--text", "Two\nlines", "--scale", "2", "--mask-scale", "2"},
       "image/png"},
      {R"({"text": "Glow", "set": {"Style Params/Smooth": 1, "Style Params/Outer Glow Size": 6}})",
       {"--text", "Glow", "--set", "Style Params/Smooth=1", "--set", "Style Params/Outer Glow Size=6"}, "image/png"},
      {R"({"text": "Wood", "set": {"Fill Params/Inside Plain Colr": 0, "Fill Params/Inside Bitmap": "Wood.bmp"}, "scale": 3})",
       {"--text", "Wood", "--set", "Fill Params/Inside Plain Colr=0", "--set", "Fill Params/Inside Bitmap=Wood.bmp",
        "--scale", "3"},
       "image/png"},
      {R"({"preset": "Neon", "transparent": true, "format": "png"})", {"--preset", "Neon", "--transparent"},
       "image/png"},
  };
  // One server answers all the rows in turn, so a setting that leaked from one request into the
  // next would show as a difference in bytes.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.query);
    const QByteArray q(k.query);
    // The first character picks the method, so a JSON row must start with its brace, with no blank
    // before it. The empty row asks for /render without a question mark, which covers a request
    // that has no query at all.
    const httplib::Result r = q.startsWith('{') ? c.Post("/render", k.query, "application/json")
                                                 : c.Get(q.isEmpty() ? "/render" : "/render?" + q.toStdString());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), k.type);
    // Both sides are compared as byte arrays with their lengths, so the zero bytes inside a
    // picture do not end the comparison early.
    EXPECT_EQ(QByteArray::fromStdString(r->body), serve_fixture::command_line_bytes(s.dir.path(), k.args));
  }
}

// The requests here are counted: the metrics below are exact totals since this server started, and
// the log is read by position. A request added, removed or moved changes the numbers expected
// further down.
TEST(Serve, PresetsHealthAndMetrics) {
  server s;
  httplib::Client c = s.client();
  httplib::Result r = c.Get("/presets");
  ASSERT_TRUE(r);
  QProcess list;
  list.setWorkingDirectory(s.dir.path());
  list.start(serve_fixture::program(), {"--list-presets"});
  ASSERT_TRUE(list.waitForFinished(60000));
  // The command line prints one name a line, and skipping empty parts drops the piece after the
  // last line break. Comparing lists checks the order of the names as well as the names.
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).array().toVariantList(),
            QJsonArray::fromStringList(QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
                .toVariantList());
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");

  r = c.Get("/health");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "ok\n");

  ASSERT_EQ(c.Get("/render?text=A")->status, 200);
  // A misspelt field is refused before anything is rendered, so these two raise the 400 count to 2
  // while the render histogram stays at 1.
  ASSERT_EQ(c.Get("/render?txt=A")->status, 400);
  ASSERT_EQ(c.Get("/render?txt=B")->status, 400);
  r = c.Get("/metrics");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; version=0.0.4");
  // Each sample is looked for with its line break, so that a count of 3 is not found in 30. The
  // /metrics request being answered is not in the figures: the 200s stay at 3 and none is in
  // flight, though its connection is the one counted open.
  for (const char* line : {"titlora_requests_total{status=\"200\"} 3\n",  // /presets, /health, one render
                           "titlora_requests_total{status=\"400\"} 2\n", "titlora_render_seconds_count 1\n",
                           "titlora_render_seconds_bucket{le=\"+Inf\"} 1\n", "# TYPE titlora_render_seconds histogram\n",
                           "titlora_requests_in_flight 0\n", "titlora_renders_queued 0\n",
                           "titlora_connections_open 1\n"})
    EXPECT_NE(r->body.find(line), std::string::npos) << line << " not in\n" << r->body;

  // One access-log line a request, as JSON, on standard error.
  EXPECT_EQ(s.stop(), 0);
  // Read only after the server has stopped, when all it wrote is there. An empty log makes
  // value(0) an empty array, and the checks below then fail rather than read out of range.
  const QList<QByteArray> log = s.process.readAllStandardError().split('\n');
  const QJsonObject first = QJsonDocument::fromJson(log.value(0)).object();
  EXPECT_EQ(first["path"].toString(), "/presets");
  EXPECT_EQ(first["status"].toInt(), 200);
  EXPECT_TRUE(first["time"].toString().endsWith(u'Z'));
  // A missing "bytes" reads as 0, so the comparison also proves that the field is there.
  EXPECT_TRUE(first.contains("ms") && first["bytes"].toInt() > 0);
}

// Each refusal is a JSON object whose words are the command line's.
TEST(Serve, RefusalsSayWhyWithTheirStatus) {
  server s;
  httplib::Client c = s.client();
  const QString cli_wording = serve_fixture::command_line_error(s.dir.path(), {"--set", "Font Params/Sise=3"});
  // The wording comes from a real run, so it is checked before use: an empty string would make the
  // startsWith below pass for whatever the server answered.
  ASSERT_TRUE(cli_wording.contains("did you mean 'Font Params/Size'?")) << cli_wording.toStdString();
  // The two 413 rows for the strip meet different limits. 40000 is over 32767 a side as given;
  // 30000 x 2000 is within that, and is refused for the 60000 x 4000 it becomes at scale 2.
  const struct {
    const char* query;  // as in RenderGivesTheCommandLinesBytes
    int status;
    // Compared as the beginning of the message, so a row may stop before the sentence ends.
    QString error;
  } cases[] = {
      {"set=Font%20Params/Sise=3", 400, cli_wording},
      {"txt=Hi", 400, "no field \"txt\"; did you mean \"text\"?"},
      {R"({"output": "/tmp/x.png"})", 400, "the server takes no \"output\""},
      {R"({"mask": "/etc/passwd"})", 400, "the server takes no \"mask\""},
      {R"({"settings": "/etc/passwd"})", 400, "the server takes no \"settings\""},
      {"set=Fill%20Params/Inside%20Plain%20Colr=0&set=Fill%20Params/Inside%20Bitmap=/etc/passwd", 400,
       "no texture '/etc/passwd' (the server paints only the textures that come with Titlora"},
      {"set=Fill%20Params/Inside%20Plain%20Colr=0&set=Fill%20Params/Inside%20Bitmap=Jde.bmp", 400,
       "no texture 'Jde.bmp'; did you mean 'Jade.bmp'?"},
      {"preset=Chrom", 400, "no preset 'Chrom'; did you mean 'Chrome'?"},
      {"scale=9", 400, "--scale wants a whole number from 1 to 8, not '9'"},
      {"text=a&text=b", 400, "\"text\" is given twice"},
      {"transparent=maybe", 400, "\"transparent\" wants true or false"},
      {"set=Font%20Params", 400, "set wants \"SECTION/KEY=VALUE\""},
      {"format=bmp&transparent=1", 400, "--transparent needs a PNG output"},
      {R"({"text": 5, "set": []})", 400, "\"set\" wants an object"},
      {"[1, 2]", 400, "the body is not a JSON object"},
      {"strip=40000x10", 413, "--strip 40000x10 is too large: at most 32767 pixels a side"},
      {"strip=30000x2000&scale=2", 413, "the strip at --scale 2 would be 60000 x 4000 pixels"},
      {"text=Hello&strip=20x10", 422, "The text does not fit the 20 x 10 strip"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.query);
    const QByteArray q(k.query);
    // A leading bracket goes as a body too, so that the array row reaches the check for a JSON
    // object instead of being read as a query.
    const httplib::Result r = q.startsWith('{') || q.startsWith('[') ? c.Post("/render", k.query, "application/json")
                                                                      : c.Get("/render?" + q.toStdString());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, k.status) << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    EXPECT_TRUE(error_of(r).startsWith(k.error)) << error_of(r).toStdString();
    // An ETag names a picture, and a refusal has none.
    EXPECT_FALSE(r->has_header("ETag"));
  }
  const httplib::Result page = c.Get("/nowhere");
  EXPECT_EQ(page->status, 404);
  EXPECT_TRUE(error_of(page).contains("/render, /presets, /health and /metrics"));
  // 65537 bytes, one more than the limit.
  const httplib::Result big = c.Post("/render", std::string(64 * 1024 + 1, ' '), "application/json");
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(error_of(big), "the body is larger than 64 KiB");
  // 65516 blanks and 13 characters of JSON make 65529 bytes, just under the limit of 65536. JSON
  // allows blanks before the object, so the whole body must be read for the text at its end to be
  // found.
  EXPECT_EQ(c.Post("/render", std::string(64 * 1024 - 20, ' ') + "{\"text\": \"x\"}", "application/json")->status, 200);
}

// The ETag stands for the picture: the same fields in any order, or a
// preset spelled out, give the same one; a change gives another; a request
// that holds it gets 304 and no body.
TEST(Serve, ETagRoundTrip) {
  server s;
  httplib::Client c = s.client();
  const httplib::Result first = c.Get("/render?text=Hi&set=Font%20Params/Size=40&scale=2");
  ASSERT_TRUE(first);
  const std::string etag = first->get_header_value("ETag");
  // Two quotes and 32 characters between them.
  ASSERT_EQ(etag.size(), 34u);
  EXPECT_EQ(etag.front(), '"');
  EXPECT_EQ(first->get_header_value("Cache-Control"), "public, max-age=86400");
  // The fields come in another order and the size is a string rather than a number; neither
  // changes the picture, so neither may change the tag.
  const httplib::Result post = c.Post("/render", R"({"scale": 2, "set": {"Font Params/Size": "40"}, "text": "Hi"})",
                                      "application/json");
  EXPECT_EQ(post->get_header_value("ETag"), etag);
  EXPECT_NE(c.Get("/render?text=Hi&set=Font%20Params/Size=41&scale=2")->get_header_value("ETag"), etag);
  EXPECT_NE(c.Get("/render?text=Hi&set=Font%20Params/Size=40&scale=2&format=bmp")->get_header_value("ETag"), etag);

  // Three ways a client may say that it holds the picture: the tag alone, the tag marked weak
  // behind another in a list, and the star that matches whatever there is.
  for (const std::string& held : {etag, "\"x\", W/" + etag, std::string("*")}) {
    const httplib::Result again = c.Get("/render?text=Hi&set=Font%20Params/Size=40&scale=2", {{"If-None-Match", held}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304) << held;
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(again->get_header_value("ETag"), etag);
  }
  EXPECT_EQ(c.Get("/render?text=Hi&set=Font%20Params/Size=40&scale=2", {{"If-None-Match", "\"other\""}})->status, 200);
  // The five are the first GET, the POST, size 41, the BMP and the request with the other tag. The
  // POST counts although its tag was already known: an equal ETag saves a render only when the
  // client sends it.
  EXPECT_EQ(s.metric("titlora_render_seconds_count"), 5);  // the 304s rendered nothing
}

// A value not taken as given is rendered as the command line renders it,
// and its warning comes back in the command line's words: a Titlora-Warning
// line each (a control character written \xHH, a long one cut, at most
// eight lines), also on a refusal, and whole in the access log. The ETag
// stands for the picture alone, and a 304 repeats no warning.
TEST(Serve, ValuesNotTakenAsGivenWarnInTheAnswerAndTheLog) {
  server s;
  httplib::Client c = s.client();
  QProcess cli;
  cli.setWorkingDirectory(s.dir.path());
  // With "-o -" the picture goes to standard output, leaving standard error to the warnings. The
  // second value is split into two literals because \x takes as many hex digits as follow: written
  // together, \x010 would be one character, not a control character and a 0.
  cli.start(serve_fixture::program(),
            {"--set", "Font Params/Size=abc", "--set", QStringLiteral("Style Params/Stroke 1 Width=4\x01" "0"), "-o", "-"});
  ASSERT_TRUE(cli.waitForFinished(60000));
  const QByteArray cli_bytes = cli.readAllStandardOutput();
  QStringList cli_warnings = QString::fromUtf8(cli.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
  // The program's prefix is taken off, since the header and the log carry only the words after it.
  for (QString& w : cli_warnings) w.remove(QStringLiteral("titlora-render: warning: "));
  ASSERT_EQ(cli_warnings.size(), 2) << cli_warnings.join(u'\n').toStdString();
  EXPECT_EQ(cli_warnings[0], "Font Params/Size is 36, not the 'abc' given: that is no whole number");

  // %01 takes just two digits, so %010 is the control character followed by 0, the same value as
  // the command line was given.
  const std::string query = "/render?set=Font%20Params/Size=abc&set=Style%20Params/Stroke%201%20Width=4%010";
  const httplib::Result r = c.Get(query);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(QByteArray::fromStdString(r->body), cli_bytes);
  ASSERT_EQ(r->get_header_value_count("Titlora-Warning"), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(QString::fromStdString(r->get_header_value("Titlora-Warning", i)), cli_warnings[int(i)]);
  // Stroke width 0 with the size left out gives the same tag, so the two bad values above were
  // rendered as the default size and no stroke, and the warnings had no part in the tag.
  const httplib::Result same = c.Get("/render?set=Style%20Params/Stroke%201%20Width=0");
  EXPECT_EQ(same->get_header_value("ETag"), r->get_header_value("ETag"));
  EXPECT_FALSE(same->has_header("Titlora-Warning"));
  const httplib::Result held = c.Get(query, {{"If-None-Match", r->get_header_value("ETag")}});
  EXPECT_EQ(held->status, 304);
  EXPECT_FALSE(held->has_header("Titlora-Warning"));

  // The strip is too small for the text, so nothing is drawn, yet the warning about the size must
  // still come with the 422.
  const httplib::Result refused = c.Get("/render?text=Hello&strip=20x10&set=Font%20Params/Size=abc");
  EXPECT_EQ(refused->status, 422);
  EXPECT_EQ(QString::fromStdString(refused->get_header_value("Titlora-Warning")), cli_warnings[0]);

  // Ten at once, one of them long.
  std::string many = "/render?set=Font%20Params/Size=" + std::string(1000, 'x');
  // Four strokes with two keys each give eight bad values; with the font size before them and the
  // glow size after, ten.
  for (int k = 1; k <= 4; ++k)
    for (const char* key : {"Width", "Position"})
      many += "&set=Style%20Params/Stroke%20" + std::to_string(k) + "%20" + key + "=x";
  many += "&set=Style%20Params/Outer%20Glow%20Size=x";
  const httplib::Result lots = c.Get(many);
  ASSERT_EQ(lots->status, 200);
  ASSERT_EQ(lots->get_header_value_count("Titlora-Warning"), 8u);  // 7 of the 10, and how many more
  const std::string cut = lots->get_header_value("Titlora-Warning", 0);
  EXPECT_EQ(cut.size(), 300u);
  // The words before the x's are 33 characters and the dots 3, which leaves 264 x's in a line of
  // 300. The 36 subtracted is that sum, not the font size in the text.
  EXPECT_EQ(cut, "Font Params/Size is 36, not the '" + std::string(300 - 36, 'x') + "...");
  EXPECT_EQ(lots->get_header_value("Titlora-Warning", 7), "3 more values are not taken as given");

  EXPECT_EQ(s.stop(), 0);
  QList<QJsonObject> logged;
  // The piece after the last line break is empty and is no log entry.
  for (const QByteArray& line : s.process.readAllStandardError().split('\n'))
    if (!line.isEmpty()) logged << QJsonDocument::fromJson(line).object();
  // One entry for each request above, in order: the warned one, the plain one, the 304, the 422
  // and the ten at once. The indexes below rely on that order.
  ASSERT_EQ(logged.size(), 5);
  // The command line shows the control character as the four characters \x01, while the log's JSON
  // decodes to the character itself, so the expected text is turned back before comparing.
  EXPECT_EQ(logged[0]["warning"].toString(), cli_warnings.join(QStringLiteral("; ")).replace("\\x01", "\x01"));
  EXPECT_FALSE(logged[1].contains("warning"));
  EXPECT_EQ(logged[2]["status"].toInt(), 304);
  EXPECT_EQ(logged[3]["status"].toInt(), 422);
  EXPECT_EQ(logged[3]["warning"].toString(), cli_warnings[0]);
  // Nine separators join ten warnings: the log leaves out none, where the header named seven. The
  // count holds only while no warning has a semicolon of its own.
  EXPECT_EQ(logged[4]["warning"].toString().count(u';'), 9);
  EXPECT_TRUE(logged[4]["warning"].toString().contains(QString(1000, u'x')));
}
