// The render server under load and abuse: the time limit, the full queue,
// SIGTERM's drain, and connections that hold on, dribble or send too much.
#include <future>

#include <QJsonDocument>
#include <QJsonObject>

#include "serve_fixture.h"

using serve_fixture::raw_socket;
using serve_fixture::server;

namespace {

// A title that takes the better part of a minute on one core.
const std::string slow_title =
    "/render?text=WWWWWWWW&scale=4&set=Font%20Params/Size=400&set=Style%20Params/Smooth=1"
    "&set=Style%20Params/Outer%20Glow%20Size=100&set=Style%20Params/Shadow%20Blur=100"
    "&set=Style%20Params/Bevel%20Style=1&set=Style%20Params/Bevel%20Size=100";

int status_of(const httplib::Result& r) { return r ? r->status : -1; }

QString error_of(const httplib::Result& r) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object()["error"].toString();
}

}  // namespace

// The render checks the deadline where it checks Stop: it gives up with
// 504 (a time-out, as a load balancer's own; no Retry-After, for the same
// title would take as long on any copy), counted by status, and the
// worker is free again.
TEST(ServeLimits, TitleOverTheTimeLimitGets504AndFreesTheWorker) {
  server s({"-j", "1", "--request-timeout", "0.2"});
  httplib::Client c = s.client();
  const httplib::Result r = c.Get(slow_title);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 504);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  EXPECT_FALSE(r->has_header("Retry-After"));
  EXPECT_FALSE(r->has_header("ETag"));
  EXPECT_TRUE(error_of(r).startsWith("the title takes longer to render than the server's limit of 0.2 s"))
      << r->body;
  EXPECT_EQ(c.Get("/render?text=next")->status, 200);
  const std::string metrics = c.Get("/metrics")->body;
  EXPECT_NE(metrics.find("titlora_requests_total{status=\"504\"} 1\n"), std::string::npos) << metrics;
}

// With the one worker busy and the one place in the queue taken, the next
// render is refused at once.
TEST(ServeLimits, FullQueueGets429) {
  server s({"-j", "1", "--queue", "1", "--request-timeout", "20"});
  auto running = std::async(std::launch::async, [&] { return status_of(s.client().Get(slow_title)); });
  ASSERT_TRUE(s.wait_for_metric("titlora_renders_running", 1));
  auto queued = std::async(std::launch::async, [&] { return status_of(s.client().Get(slow_title + "&format=bmp")); });
  ASSERT_TRUE(s.wait_for_metric("titlora_renders_queued", 1));
  const httplib::Result refused = s.client().Get("/render?text=more");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
  EXPECT_TRUE(error_of(refused).startsWith("the server is busy")) << refused->body;
  s.process.kill();  // the slow ones need not finish
  running.wait();
  queued.wait();
}

// SIGTERM: no new connection is taken, what was asked before it is
// answered (the render running and the one queued behind it), the exit
// status is 0.
TEST(ServeLimits, SigtermAnswersWhatIsInFlightThenExitsZero) {
  server s({"-j", "1", "--request-timeout", "2"});
  auto slow = std::async(std::launch::async, [&] { return status_of(s.client().Get(slow_title)); });
  ASSERT_TRUE(s.wait_for_metric("titlora_renders_running", 1));
  auto queued = std::async(std::launch::async, [&] {
    const httplib::Result r = s.client().Get("/render?text=queued");
    return r ? r->body : std::string();
  });
  ASSERT_TRUE(s.wait_for_metric("titlora_renders_queued", 1));
  httplib::Client idle = s.client();
  ASSERT_EQ(idle.Get("/health")->status, 200);  // a connection kept open, between requests
  s.process.terminate();
  const int slow_status = slow.get();  // stopped at the limit, or done within it on a fast machine
  EXPECT_TRUE(slow_status == 504 || slow_status == 200) << slow_status;
  EXPECT_EQ(QByteArray::fromStdString(queued.get()), serve_fixture::command_line_bytes(s.dir.path(), {"--text", "queued"}));
  ASSERT_TRUE(s.process.waitForFinished(60000));
  EXPECT_EQ(s.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(s.process.exitCode(), 0);
  EXPECT_FALSE(s.client().Get("/health"));
}

// At the most connections, a new one closes the one that has waited
// longest; a header that dribbles is cut at the read timeout; a body past
// 64 KiB is answered 413 without being read.
TEST(ServeLimits, ConnectionsAreBoundedInNumberTimeAndSize) {
  server s({"--max-connections", "3", "--read-timeout", "0.3", "--idle-timeout", "60"});
  raw_socket oldest(s.port), younger(s.port);
  ASSERT_TRUE(oldest.connected && younger.connected);
  ASSERT_TRUE(s.wait_for_metric("titlora_connections_open", 3));  // the two and the one that asks
  raw_socket newest(s.port);
  ASSERT_TRUE(s.wait_for_metric("titlora_connections_open", 3));
  EXPECT_EQ(oldest.read_to_close(), QByteArray());  // closed for the metrics' connection, well before 60 s
  EXPECT_EQ(s.client().Get("/health")->status, 200);

  // The rest on a server of its own, where no connection is closed to make
  // room for another.
  server t({"--read-timeout", "0.3"});
  raw_socket dribble(t.port);
  ASSERT_TRUE(dribble.send_all("GET /render?text=slow HTTP/1.1\r\nHost: x\r\n"));
  EXPECT_EQ(dribble.read_to_close(), QByteArray());

  raw_socket flood(t.port);
  ASSERT_TRUE(flood.send_all("POST /render HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n"));
  flood.send_all(QByteArray(256 * 1024, '{'));  // the server may close before it is all sent
  ::shutdown(flood.fd, SHUT_WR);  // no more: a close with bytes unread would reset the answer
  const QByteArray answer = flood.read_to_close();
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(200).toStdString();
  EXPECT_TRUE(answer.contains("the body is larger than 64 KiB"));

  raw_socket chunked(t.port);
  ASSERT_TRUE(chunked.send_all("POST /render HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
  for (int i = 0; i < 40 && chunked.send_all("1000\r\n" + QByteArray(4096, ' ') + "\r\n"); ++i) {
  }
  ::shutdown(chunked.fd, SHUT_WR);
  EXPECT_TRUE(chunked.read_to_close().startsWith("HTTP/1.1 413"));
}

TEST(ServeLimits, BadServerCommandLinesExitWith2) {
  QTemporaryDir dir;
  for (const QStringList& args : {QStringList{"--serve", "127.0.0.1"}, QStringList{"--serve", "x:99999"},
                                  QStringList{"--serve", ":0", "--text", "Hi"}, QStringList{"--serve", ":0", "--jobs", "-"},
                                  QStringList{"--serve", ":0", "--queue", "0"},
                                  QStringList{"--serve", ":0", "--request-timeout", "never"}}) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(serve_fixture::program(), args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2) << args.join(' ').toStdString() << p.readAllStandardError().toStdString();
  }
}
