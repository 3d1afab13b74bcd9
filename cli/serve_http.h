// The render server's connections. cpp-httplib reads every request and
// writes every answer; this layer holds the connections it does so on.
//
// The library alone gives each connection one thread of its pool for the
// connection's whole life: ten thousand idle connections would want ten
// thousand threads, and a client that sends its header a byte at a time
// holds one as long as it likes. So the library's accept loop hands every
// socket here instead, and
// - one poller thread (epoll) waits on every connection between requests
//   and reads each request's header, without blocking, into the
//   connection's buffer;
// - only a connection whose header is complete goes to a handler thread,
//   where the library reads the body (from the buffer, then the socket),
//   routes the request and writes the answer;
// - a header must arrive within the read timeout of its first byte, and a
//   body within the read timeout of its header; a connection that waits
//   longer than the idle timeout for its next request is closed; an answer
//   must be written within the write timeout;
// - at most max_connections are open: a new one closes the connection that
//   has waited longest for its next request (or its header), or is itself
//   closed when every connection is in a request;
// - a body beyond max_body is not read: the answer is 413 and the
//   connection closes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace cli {

struct connection_limits {
  std::chrono::milliseconds read_timeout{5000}, idle_timeout{5000}, write_timeout{5000};
  int max_connections = 4096;
  std::size_t max_header = 16 * 1024;
  std::size_t max_body = 64 * 1024;
  int max_requests = 10000;  // on one connection, which then closes
  int handlers = 8;          // threads that run requests
};

// What the handler thread knows of the request it runs, for the routes.
struct request_context {
  std::chrono::steady_clock::time_point start;  // the header complete
  bool body_too_large = false;
  // The values the render did not take as given, "; " between them as in
  // a jobs report line: for the access log.
  std::string warning;
};
// The request the calling handler thread runs; null on any other thread.
request_context* current_request();

class http_server : public httplib::Server {
 public:
  explicit http_server(const connection_limits& limits);
  ~http_server() override;

  // Binds host:port (0: a free port); the port, or -1.
  int bind(const std::string& host, int port);
  // The accept loop, until stop_accepting(); then answers what has arrived,
  // closes every connection and returns.
  void run();
  // From any thread: no new connection is taken, and run() winds down.
  void stop_accepting();

  int open_connections() const { return open_; }

 private:
  struct connection;
  class stream;

  bool process_and_close_socket(socket_t sock) override;
  void poll_loop();
  void handle_loop();
  void serve(connection* c);
  void read_header(connection* c);
  void add(connection* c);
  void park(connection* c, bool fresh);
  void unpark(connection* c);
  void close(connection* c);
  void close_after_answer(connection* c);
  void expire(std::chrono::steady_clock::time_point now);
  bool evict_one();
  int next_timeout(std::chrono::steady_clock::time_point now) const;
  void wake();

  connection_limits limits_;
  int epoll_ = -1, wake_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<int> open_{0};

  // Handed to the poller by other threads.
  std::mutex handoff_m_;
  std::vector<std::pair<connection*, bool>> handoff_;  // to park; true: new

  // The poller's own: connections waiting for a request, and those whose
  // header is coming, each oldest first.
  std::list<connection*> idle_, reading_;

  // Complete headers, for the handlers.
  std::mutex ready_m_;
  std::condition_variable ready_cv_;
  std::deque<connection*> ready_;
  int busy_ = 0;  // connections on a handler
  bool poller_done_ = false;

  std::thread poller_;
  std::vector<std::thread> handlers_;
};

}  // namespace cli
