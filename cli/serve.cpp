/*
 * Serves titles over HTTP: the calling thread binds the address, prints it and sleeps until a
 * stop, while a second thread runs the connection layer, whose handler threads answer the
 * requests. A handler reads the fields, answers 304 when the client already holds the picture, and
 * otherwise queues the render on the pool and blocks on a future until a worker fills it. The
 * signal handler, the waiting thread and the routes share a stop flag and an eventfd, which are
 * set up before the server is built.
 */
#include "cli/serve.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/headless.h"
#include "cli/render_pool.h"
#include "cli/serve_http.h"
#include "cli/serve_metrics.h"
#include "cli/serve_request.h"
#include "platform/bands.h"
#include "platform/error.h"
#include "platform/standard_streams.h"

namespace cli {

namespace {

using clock_type = std::chrono::steady_clock;

struct listen_address {
  std::string host;
  int port = 0;
};

// "HOST:PORT", "[V6]:PORT" or ":PORT" (every address).
listen_address address_of(const QString& text) {
  // The last colon splits, so an IPv6 host keeps its own: "[::1]:8080" gives "[::1]" and 8080, and
  // the brackets come off below.
  const qsizetype colon = text.lastIndexOf(u':');
  bool ok = false;
  // Without a colon ok stays false, and toInt clears it for an empty or non-numeric port, so both
  // are refused.
  const int port = colon < 0 ? -1 : text.mid(colon + 1).toInt(&ok);
  if (!ok || port < 0 || port > 65535)
    throw usage_error(QStringLiteral("--serve wants ADDRESS:PORT, such as 127.0.0.1:8080 (:0 picks a free port), "
                                     "not '%1'")
                          .arg(text));
  QString host = text.left(colon);
  if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
  if (host.isEmpty()) host = QStringLiteral("0.0.0.0");
  return {host.toStdString(), port};
}

// The signal that stops the server: a flag, and a count another thread can
// wait on.
int stop_signal = -1;
std::atomic<bool> stop_asked{false};
// Runs as a signal handler and also on the serving thread, so it keeps to what a signal handler
// may do: an atomic store and a write(). The flag is set before the eventfd wakes the waiter.
void on_stop(int) {
  stop_asked = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(stop_signal, &one, sizeof one);
}

void catch_stop_signals() {
  // Made before the handlers are installed, since on_stop writes to it.
  stop_signal = eventfd(0, EFD_CLOEXEC);
  struct sigaction a {};
  a.sa_handler = on_stop;
  sigemptyset(&a.sa_mask);
  sigaction(SIGTERM, &a, nullptr);
  sigaction(SIGINT, &a, nullptr);
  // A write to a pipe whose reader has gone, such as the log's, then fails with an error instead
  // of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
}

void wait_for_stop() {
  pollfd p{stop_signal, POLLIN, 0};
  // The signal itself interrupts poll with EINTR; the next round finds the eventfd readable.
  // Nobody reads the count, so a stop that came before this call ends the wait at once.
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// Every connection is a file descriptor: as many as the system lets us.
void allow_connections(int connections) {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return;
  // The 256 on top are for descriptors that are not client connections.
  const rlim_t wanted = rlim_t(connections) + 256;
  if (r.rlim_cur >= wanted) return;
  // The soft limit can rise only to the hard one: 4096 connections want 4352, but a hard limit of
  // 1024 gives 1024. A failure is not reported, and the old limit stays.
  r.rlim_cur = r.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, r.rlim_max);
  setrlimit(RLIMIT_NOFILE, &r);
}

void answer_error(httplib::Response& res, int status, const QString& message) {
  res.status = status;
  const QByteArray body = QJsonDocument(QJsonObject{{"error", message}}).toJson(QJsonDocument::Compact) + '\n';
  res.set_content(body.constData(), std::size_t(body.size()), "application/json");
}

// The words of an answer the library gives by itself.
QString library_error(int status, const httplib::Request& req) {
  switch (status) {
    case 404:
      return QStringLiteral("no page %1: the server answers /render, /presets, /health and /metrics")
          .arg(QString::fromStdString(req.path));
    case 413: return QStringLiteral("the body is larger than %1 KiB").arg(max_request_body / 1024);
    case 414: return QStringLiteral("the address is too long: POST the fields as a JSON body instead");
    default: return QStringLiteral("the request cannot be read as HTTP/1.1 (status %1)").arg(status);
  }
}

// True when an If-None-Match header names etag (or is "*").
bool matches(const std::string& header, const QByteArray& etag) {
  for (QByteArray tag : QByteArray::fromStdString(header).split(',')) {
    tag = tag.trimmed();
    // The weak mark is dropped before comparing, so W/"a" matches the tag "a".
    if (tag.startsWith("W/")) tag = tag.mid(2);
    if (tag == etag || tag == "*") return true;
  }
  return false;
}

// The Titlora-Warning lines of an answer: one a warning, in the words of a
// jobs report line, each control character written \xHH (a header holds
// none) and a long one cut, at most eight lines, so that the header stays
// within what proxies and clients take (nginx buffers 4 KiB of an
// upstream's header by default, Python's client takes 100 lines).
void add_warnings(httplib::Response& res, const QStringList& warnings) {
  constexpr int most_lines = 8;
  constexpr qsizetype longest = 300;
  for (qsizetype i = 0; i < warnings.size(); ++i) {
    // The eighth line becomes a count when there are more than eight warnings: of 10, seven are
    // written and the last line says 3 more. Exactly eight are all written.
    if (i == most_lines - 1 && warnings.size() > most_lines) {
      res.set_header("Titlora-Warning", QStringLiteral("%1 more values are not taken as given")
                                            .arg(warnings.size() - i)
                                            .toStdString());
      return;
    }
    QByteArray text = platform::escape_controls(warnings[i].toUtf8()).replace('\n', "\\x0a");
    if (text.size() > longest) {
      // Leaves room for the three dots, so a line has at most 300 bytes. If a three-byte character
      // starts at byte 296, byte 297 is a continuation byte and the cut moves back to 296.
      qsizetype cut = longest - 3;
      while (cut > 0 && (text[cut] & 0xC0) == 0x80) --cut;  // not inside a character
      text = text.left(cut) + "...";
    }
    // set_header adds a line and does not replace the one before, so each warning keeps its own.
    res.set_header("Titlora-Warning", text.toStdString());
  }
}

std::string utc_now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm t{};
  // gmtime_r fills the caller's struct; gmtime's shared one would be overwritten by other handler
  // threads logging at the same time.
  gmtime_r(&seconds, &t);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, ms);
  return text;
}

// Must run on the handler thread while its request context is set; without a context the time is
// logged as 0 and the warning is left out.
void log_request(const httplib::Request& req, const httplib::Response& res) {
  const request_context* ctx = current_request();
  const double ms = ctx ? std::chrono::duration<double, std::milli>(clock_type::now() - ctx->start).count() : 0;
  QJsonObject line{{"time", QString::fromStdString(utc_now())},
                   {"remote", QString::fromStdString(req.remote_addr)},
                   {"method", QString::fromStdString(req.method)},
                   {"path", QString::fromStdString(req.path)},
                   {"status", res.status},
                   {"ms", std::round(ms * 100) / 100},
                   {"bytes", qint64(res.body.size())}};
  if (ctx && !ctx->warning.empty()) line.insert("warning", QString::fromStdString(ctx->warning));
  const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
  // The whole line goes out in one fwrite, which locks the stream, so lines from several handlers
  // do not mix.
  std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
}

// The server: its settings, its parts, and the answer to each page.
class render_server {
 public:
  // Zero or less means a default. On 8 cores, 2 workers get a queue of 8 and 4 threads a render;
  // 16 workers get 1 thread each, as 8 / 16 rounds down to 0 and is raised to 1.
  explicit render_server(const render_options& options)
      : workers_(options.workers > 0 ? options.workers : platform::every_core()),
        queue_(options.server.queue > 0 ? options.server.queue : 4 * workers_),
        threads_(std::max(1, platform::every_core() / workers_)),
        settings_(options.server),
        pool_(workers_, queue_),
        http_(limits()) {
    routes();
  }

  // Binds before it prints, so a reader of the "listening" line can connect at once and learns the
  // real port when 0 was asked for. On a stop, accepting ends first and the join then waits for
  // requests in progress to be answered.
  int run() {
    const listen_address where = address_of(settings_.address);
    allow_connections(settings_.max_connections);
    const int port = http_.bind(where.host, where.port);
    if (port < 0)
      throw platform::error(QStringLiteral("cannot listen on %1: %2").arg(settings_.address, std::strerror(errno)));
    std::printf("listening on http://%s:%d\n", where.host.find(':') != std::string::npos
                                                   ? ("[" + where.host + "]").c_str()
                                                   : where.host.c_str(), port);
    // Standard output is buffered when it is a pipe, and the process now sleeps: without the flush
    // a parent would not see the line.
    std::fflush(stdout);
    std::thread serving([this] {
      http_.run();
      on_stop(0);  // a listener that failed stops the server as a signal would
    });
    wait_for_stop();
    http_.stop_accepting();
    serving.join();
    return 0;
  }

 private:
  // Called from the constructor's initialiser list to build http_, so it may use only members
  // declared before that one.
  connection_limits limits() const {
    // Seconds to whole milliseconds, at least 1: 0.0004 s rounds to 0 and becomes 1, since a zero
    // timeout would expire at once.
    const auto ms = [](double s) { return std::chrono::milliseconds(std::max<long long>(1, std::llround(s * 1000))); };
    connection_limits l;
    l.read_timeout = ms(settings_.read_timeout);
    l.idle_timeout = ms(settings_.idle_timeout);
    // The write timeout has no setting of its own and follows the read timeout.
    l.write_timeout = ms(settings_.read_timeout);
    l.max_connections = settings_.max_connections;
    l.max_body = std::size_t(max_request_body);
    // A handler for every render that may run or wait, and some for the
    // pages that render nothing and the answers of a full queue.
    l.handlers = workers_ + queue_ + 8;
    return l;
  }

  void routes() {
    // Runs before any route is chosen, so once a stop is asked even /health answers 503, while
    // renders already past this point finish.
    http_.set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
      if (!stopping()) return httplib::Server::HandlerResponse::Unhandled;
      answer_error(res, 503, QStringLiteral("the server is stopping"));
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    });
    http_.Post("/render", [this](const httplib::Request& req, httplib::Response& res) { render(req, res, true); });
    http_.Get("/render", [this](const httplib::Request& req, httplib::Response& res) { render(req, res, false); });
    http_.Get("/presets", [](const httplib::Request&, httplib::Response& res) {
      const QByteArray names =
          QJsonDocument(QJsonArray::fromStringList(settings::preset_names(user_presets_file()))).toJson(QJsonDocument::Compact);
      res.set_content(names.constData(), std::size_t(names.size()), "application/json");
    });
    http_.Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok\n", "text/plain"); });
    http_.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(metrics_.text({pool_.waiting(), pool_.running(), http_.open_connections()}),
                      "text/plain; version=0.0.4");
    });
    // The library calls this for every status of 400 and up, including the errors render() has
    // worded itself; those have a body and pass through unchanged.
    http_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
      const request_context* ctx = current_request();
      // The connection's stream sets this flag when it stops reading an oversized body. The
      // library sees just a failed read, so its status is replaced, and the body is cleared for
      // the next line to fill.
      if (ctx && ctx->body_too_large) res.status = 413, res.body.clear();
      if (res.body.empty()) answer_error(res, res.status, library_error(res.status, req));
      return httplib::Server::HandlerResponse::Handled;
    }));
    // Called on the handler thread before serve() clears the request context, which log_request
    // needs.
    http_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      metrics_.answered(res.status);
      log_request(req, res);
    });
  }

  static bool stopping() { return stop_asked; }

  void render(const httplib::Request& req, httplib::Response& res, bool post) {
    ++metrics_.in_flight;
    // Takes the request off the in-flight count on every way out, early returns and exceptions
    // included.
    struct leave {
      server_metrics& m;
      ~leave() { --m.in_flight; }
    } on_leave{metrics_};
    auto request = std::make_shared<render_request>();
    try {
      const std::string& target = req.target;
      // The query is taken from the raw target: "/render?text=Hi" gives "text=Hi", and no '?'
      // gives an empty query.
      const std::size_t q = target.find('?');
      if (post)
        request_from_body(QByteArray::fromStdString(req.body), threads_, *request);
      else
        request_from_query(q == std::string::npos ? QByteArray() : QByteArray::fromStdString(target.substr(q + 1)),
                           threads_, *request);
    } catch (const request_error& e) {
      answer_error(res, e.status, QString::fromUtf8(e.what()));
      return;
    }
    // Stored before the answer is chosen, so the access log has the warnings for a 304, a 429 or a
    // failed render too.
    if (request_context* ctx = current_request())
      ctx->warning = request->warnings.join(QStringLiteral("; ")).toStdString();
    // Set before the comparison so that a 304 carries both headers as well.
    res.set_header("ETag", request->etag.toStdString());
    res.set_header("Cache-Control", "public, max-age=" + std::to_string(settings_.max_age));
    // A match is answered here, without taking a worker or a place in the queue.
    if (matches(req.get_header_value("If-None-Match"), request->etag)) {
      res.status = 304;
      return;
    }
    // Shared because std::function must be copyable and a promise is not; the job and this handler
    // each hold the promise and the request.
    auto done = std::make_shared<std::promise<render_outcome>>();
    std::future<render_outcome> answer = done->get_future();
    const double timeout = settings_.request_timeout;
    if (!pool_.submit([this, request, done, timeout] {
          // The clock starts when a worker picks the job up, so time spent in the queue does not
          // count towards the timeout.
          const auto start = clock_type::now();
          render::deadline_progress deadline(
              start + std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(timeout)));
          render_outcome o = render_request_now(*request, deadline, timeout);
          // Recorded before the promise is filled, so the render is in the metrics by the time its
          // answer goes out.
          metrics_.rendered(std::chrono::duration<double>(clock_type::now() - start).count());
          done->set_value(std::move(o));
        })) {
      answer_error(res, 429, QStringLiteral("the server is busy: %1 renders wait for %2 workers (--queue); try again")
                                 .arg(queue_)
                                 .arg(workers_));
      res.set_header("Retry-After", "1");
      return;
    }
    // Blocks this handler thread until the worker is done, which is why limits() counts a handler
    // for each running and waiting render.
    const render_outcome o = answer.get();
    if (o.status != 200) {
      // These were set before the outcome was known; left on, they would let caches keep the
      // failure's message as the picture.
      res.headers.erase("ETag");
      res.headers.erase("Cache-Control");
      answer_error(res, o.status, o.error);
      add_warnings(res, request->warnings);
      return;
    }
    res.status = 200;
    add_warnings(res, request->warnings);
    res.set_content(o.bytes.constData(), std::size_t(o.bytes.size()), request->content_type);
  }

  // The order of the members matters: http_ and pool_ are built from the values above them.
  // Destruction runs backwards, so the pool joins its workers while metrics_, which their jobs
  // update, still exists.
  const int workers_, queue_, threads_;
  const server_options settings_;
  server_metrics metrics_;
  render_pool pool_;
  http_server http_;
};

}  // namespace

int run_server(const render_options& options) {
  // Comes first so that a signal during start-up is kept in the flag and the eventfd, and run()
  // then stops as soon as it waits.
  catch_stop_signals();
  render_server server(options);
  return server.run();
}

}  // namespace cli
