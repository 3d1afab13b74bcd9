#include "cli/serve_http.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cli {

using clock_type = std::chrono::steady_clock;

namespace {

thread_local request_context* running_request = nullptr;

// The library's accept loop hands each socket on at once, on its own
// thread: the connection is queued for the poller, never run there.
class hand_on : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

void name_of(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

int ms_until(clock_type::time_point t, clock_type::time_point now) {
  return int(std::clamp<long long>(std::chrono::ceil<std::chrono::milliseconds>(t - now).count(), 0, 1000));
}

// Waits for fd to be ready for events until deadline; false on time out or error.
bool wait_for(int fd, short events, clock_type::time_point deadline) {
  for (;;) {
    const clock_type::time_point now = clock_type::now();
    if (now >= deadline) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, std::max(1, ms_until(deadline, now)));
    if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    if (n < 0 && errno != EINTR) return false;
  }
}

constexpr std::size_t unknown = std::string::npos;

}  // namespace

request_context* current_request() { return running_request; }

struct http_server::connection {
  int fd = -1;
  std::string in;               // bytes received; those before pos are read
  std::size_t pos = 0;
  std::size_t header_end = unknown;  // just past the header of the request at pos
  bool header_too_long = false;
  std::size_t scanned = 0;      // where the search for the header's end goes on
  clock_type::time_point since;  // parked, or the header's first byte
  std::list<connection*>* list = nullptr;
  std::list<connection*>::iterator where;
  std::string remote_ip, local_ip;
  int remote_port = 0, local_port = 0;
  int requests = 0;

  // True when the request at pos has its whole header in the buffer (or
  // more than the most a header may have).
  bool header_complete(std::size_t most) {
    if (header_end != unknown || header_too_long) return true;
    std::size_t from = std::max(pos, scanned >= 3 ? scanned - 3 : 0);
    const std::size_t at = in.find("\r\n\r\n", from);
    scanned = in.size();
    if (at != std::string::npos) header_end = at + 4;
    else if (in.size() - pos > most) header_too_long = true;
    return header_end != unknown || header_too_long;
  }

  // The read bytes dropped, ready for the next request.
  void next_request() {
    in.erase(0, pos);
    pos = 0;
    scanned = 0;
    header_end = unknown;
    header_too_long = false;
    if (in.capacity() > 64 * 1024 && in.size() < 4096) in.shrink_to_fit();
  }
};

// The library's view of one request on a connection: the buffered bytes
// first, then the socket, until the read deadline and at most the header
// and max_body bytes.
class http_server::stream final : public httplib::Stream {
 public:
  stream(connection& c, request_context& ctx, const connection_limits& limits)
      : c_(c), ctx_(ctx), limits_(limits), read_deadline_(clock_type::now() + limits.read_timeout) {
    const std::size_t start = c.pos;
    limit_ = c.header_too_long ? start + limits.max_header : c.header_end + limits.max_body + 1024;
  }

  bool failed() const { return failed_; }

  bool is_readable() const override { return c_.pos < c_.in.size() || wait_for(c_.fd, POLLIN, read_deadline_); }
  bool is_writable() const override { return wait_for(c_.fd, POLLOUT, clock_type::now() + limits_.write_timeout); }

  ssize_t read(char* ptr, size_t size) override {
    if (c_.pos >= limit_) {
      if (!c_.header_too_long) ctx_.body_too_large = true;
      failed_ = true;
      return -1;
    }
    while (c_.pos == c_.in.size()) {
      if (!wait_for(c_.fd, POLLIN, read_deadline_)) return fail();
      char buffer[16 * 1024];
      const ssize_t n = ::recv(c_.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0) return 0;
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        return fail();
      }
      c_.in.append(buffer, std::size_t(n));
    }
    const std::size_t n = std::min({size, c_.in.size() - c_.pos, limit_ - c_.pos});
    std::memcpy(ptr, c_.in.data() + c_.pos, n);
    c_.pos += n;
    return ssize_t(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (write_deadline_ == clock_type::time_point{}) write_deadline_ = clock_type::now() + limits_.write_timeout;
    for (;;) {
      const ssize_t n = ::send(c_.fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(c_.fd, POLLOUT, write_deadline_)) return fail();
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = c_.remote_ip;
    port = c_.remote_port;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = c_.local_ip;
    port = c_.local_port;
  }
  socket_t socket() const override { return c_.fd; }

 private:
  ssize_t fail() {
    failed_ = true;
    return -1;
  }

  connection& c_;
  request_context& ctx_;
  const connection_limits& limits_;
  clock_type::time_point read_deadline_, write_deadline_{};
  std::size_t limit_ = 0;
  bool failed_ = false;
};

http_server::http_server(const connection_limits& limits) : limits_(limits) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.ptr = nullptr;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
  new_task_queue = [] { return new hand_on; };
  set_payload_max_length(limits.max_body);
  set_tcp_nodelay(true);
  // What the library's Keep-Alive header tells the client; serve() keeps it.
  set_keep_alive_max_count(std::size_t(limits.max_requests));
  set_keep_alive_timeout(std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits.idle_timeout).count()));
}

http_server::~http_server() {
  ::close(epoll_);
  ::close(wake_);
}

int http_server::bind(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  // The library listens with a backlog of 5: clients that connect at once
  // would wait for their SYN to be sent again.
  if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
  return bound;
}

void http_server::run() {
  poller_ = std::thread([this] { poll_loop(); });
  for (int i = 0; i < limits_.handlers; ++i) handlers_.emplace_back([this] { handle_loop(); });
  if (!stopping_) listen_after_bind();
  stop_accepting();
  poller_.join();
  for (std::thread& t : handlers_) t.join();
}

void http_server::stop_accepting() {
  stopping_ = true;
  const socket_t s = svr_sock_.exchange(INVALID_SOCKET);
  if (s != INVALID_SOCKET) {
    ::shutdown(s, SHUT_RDWR);
    ::close(s);
  }
  wake();
}

void http_server::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

bool http_server::process_and_close_socket(socket_t sock) {
  if (stopping_) {
    ::close(sock);
    return false;
  }
  auto* c = new connection;
  c->fd = sock;
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (getpeername(sock, reinterpret_cast<sockaddr*>(&a), &n) == 0) name_of(a, c->remote_ip, c->remote_port);
  n = sizeof a;
  if (getsockname(sock, reinterpret_cast<sockaddr*>(&a), &n) == 0) name_of(a, c->local_ip, c->local_port);
  const int on = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  {
    const std::lock_guard<std::mutex> lock(handoff_m_);
    handoff_.emplace_back(c, true);
  }
  wake();
  return true;
}

void http_server::add(connection* c) {
  if (open_ >= limits_.max_connections && !evict_one()) {
    ::close(c->fd);
    delete c;
    return;
  }
  ++open_;
  park(c, true);
}

// The connection that has waited longest for a request, else the one whose
// header has been coming longest, is closed.
bool http_server::evict_one() {
  std::list<connection*>& from = !idle_.empty() ? idle_ : reading_;
  if (from.empty()) return false;
  close(from.front());
  return true;
}

void http_server::park(connection* c, bool fresh) {
  if (stopping_ && !fresh) {
    close(c);
    return;
  }
  epoll_event e{};
  e.events = EPOLLIN | EPOLLRDHUP;
  e.data.ptr = c;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd, &e) != 0) {
    close(c);
    return;
  }
  c->since = clock_type::now();
  c->list = c->pos < c->in.size() ? &reading_ : &idle_;
  c->where = c->list->insert(c->list->end(), c);
}

void http_server::unpark(connection* c) {
  if (!c->list) return;
  epoll_ctl(epoll_, EPOLL_CTL_DEL, c->fd, nullptr);
  c->list->erase(c->where);
  c->list = nullptr;
}

void http_server::close(connection* c) {
  unpark(c);
  ::close(c->fd);
  delete c;
  --open_;
}

// A connection closed with bytes unread would be reset, and the client
// could lose the answer before it reads it: the sending side is shut first,
// and what the client still sends is read and dropped for a moment (at most
// a quarter of a second and 1 MiB) before the close.
void http_server::close_after_answer(connection* c) {
  ::shutdown(c->fd, SHUT_WR);
  const clock_type::time_point until = clock_type::now() + std::chrono::milliseconds(250);
  char buffer[16 * 1024];
  for (std::size_t dropped = 0; dropped < (1u << 20) && wait_for(c->fd, POLLIN, until);) {
    const ssize_t n = ::recv(c->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    if (n > 0) dropped += std::size_t(n);
  }
  close(c);
}

void http_server::read_header(connection* c) {
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::recv(c->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      close(c);
      return;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (c->list == &idle_) {
      // The first bytes of a request: its header has the read timeout.
      idle_.erase(c->where);
      c->since = clock_type::now();
      c->list = &reading_;
      c->where = reading_.insert(reading_.end(), c);
    }
    c->in.append(buffer, std::size_t(n));
    if (c->header_complete(limits_.max_header)) {
      unpark(c);
      {
        const std::lock_guard<std::mutex> lock(ready_m_);
        ready_.push_back(c);
        ++busy_;
      }
      ready_cv_.notify_one();
      return;
    }
  }
}

void http_server::expire(clock_type::time_point now) {
  while (!idle_.empty() && idle_.front()->since + limits_.idle_timeout <= now) close(idle_.front());
  while (!reading_.empty() && reading_.front()->since + limits_.read_timeout <= now) close(reading_.front());
}

int http_server::next_timeout(clock_type::time_point now) const {
  int ms = 1000;
  if (!idle_.empty()) ms = std::min(ms, ms_until(idle_.front()->since + limits_.idle_timeout, now));
  if (!reading_.empty()) ms = std::min(ms, ms_until(reading_.front()->since + limits_.read_timeout, now));
  return ms;
}

void http_server::poll_loop() {
  std::vector<epoll_event> events(512);
  std::vector<std::pair<connection*, bool>> arrived;
  for (;;) {
    const int n = epoll_wait(epoll_, events.data(), int(events.size()), next_timeout(clock_type::now()));
    for (int i = 0; i < n; ++i) {
      if (events[std::size_t(i)].data.ptr == nullptr) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t r = ::read(wake_, &count, sizeof count);
      } else {
        read_header(static_cast<connection*>(events[std::size_t(i)].data.ptr));
      }
    }
    {
      const std::lock_guard<std::mutex> lock(handoff_m_);
      arrived.swap(handoff_);
    }
    for (const auto& [c, fresh] : arrived) fresh ? add(c) : park(c, false);
    arrived.clear();
    expire(clock_type::now());
    if (!stopping_) continue;
    // Stopping: what waits for a request, or is still sending its header,
    // is closed; what is in a request is answered first.
    while (!idle_.empty()) close(idle_.front());
    while (!reading_.empty()) close(reading_.front());
    const std::lock_guard<std::mutex> lock(ready_m_);
    const std::lock_guard<std::mutex> handed(handoff_m_);
    if (busy_ == 0 && handoff_.empty()) {
      poller_done_ = true;
      break;
    }
  }
  ready_cv_.notify_all();
}

void http_server::handle_loop() {
  for (;;) {
    connection* c = nullptr;
    {
      std::unique_lock<std::mutex> lock(ready_m_);
      ready_cv_.wait(lock, [this] { return !ready_.empty() || poller_done_; });
      if (ready_.empty()) return;
      c = ready_.front();
      ready_.pop_front();
    }
    serve(c);
    {
      const std::lock_guard<std::mutex> lock(ready_m_);
      --busy_;
    }
    wake();
  }
}

void http_server::serve(connection* c) {
  for (;;) {
    request_context ctx;
    ctx.start = clock_type::now();
    stream s(*c, ctx, limits_);
    bool closed = false;
    running_request = &ctx;
    const bool last = stopping_ || ++c->requests >= limits_.max_requests;
    const bool ok = process_request(s, last, closed, nullptr);
    running_request = nullptr;
    if (ctx.body_too_large || c->header_too_long) {
      close_after_answer(c);
      return;
    }
    if (!ok || closed || last || s.failed()) {
      close(c);
      return;
    }
    c->next_request();
    if (!c->header_complete(limits_.max_header)) break;
  }
  const std::lock_guard<std::mutex> lock(handoff_m_);
  handoff_.emplace_back(c, false);
}

}  // namespace cli
