// The render server against the command line, on loopback: start-up
// against a warm request, latency under 8 and 64 clients, 100 000 requests
// over keep-alive checked byte for byte, throughput against --jobs with the
// memory it keeps, and good clients' latency while hostile ones attack.
// Every phase is bounded in requests and in time. Prints ratios and
// figures; asserts nothing.
//
//   titlora_serve_bench [warm] [latency] [keepalive] [hostile]   (all by default)
//
// The titlora-render beside this program is the one measured.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

namespace {

using clock_type = std::chrono::steady_clock;
std::string render_program;

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// Runs argv, its standard output captured; the output, or empty on failure.
std::string run_capture(const std::vector<std::string>& args, const char* input = nullptr) {
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(in[0], 0);
    close(out[0]), close(out[1]), close(in[0]), close(in[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]), close(in[0]);
  if (input) {
    const std::size_t n = std::strlen(input);
    [[maybe_unused]] ssize_t w = write(in[1], input, n);
  }
  close(in[1]);
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// The server as a child process.
struct server {
  pid_t pid = -1;
  int port = 0;
  explicit server(std::vector<std::string> extra) {
    int out[2];
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]), close(out[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);  // the access log
      std::vector<std::string> args{render_program, "--serve", "127.0.0.1:0"};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const std::size_t colon = line.rfind(':');
    if (colon != std::string::npos) port = std::atoi(line.c_str() + colon + 1);
  }
  ~server() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  long rss_kib() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    while (f >> key) {
      if (key == "VmRSS:") {
        f >> value;
        return value;
      }
      f.ignore(1 << 20, '\n');
    }
    return -1;
  }
};

// One title as a query and as the command line's arguments.
struct title {
  std::string query;
  std::vector<std::string> args;
  std::string bytes;  // what the command line gives
};

std::vector<title> titles() {
  std::vector<title> t = {
      {"", {}, {}},
      {"text=Hello", {"--text", "Hello"}},
      {"text=Social%20card&set=Font%20Params/Size=48", {"--text", "Social card", "--set", "Font Params/Size=48"}},
      {"text=Overlay&preset=Chrome", {"--text", "Overlay", "--preset", "Chrome"}},
      {"text=Neon&preset=Neon&transparent", {"--text", "Neon", "--preset", "Neon", "--transparent"}},
      {"text=Bitmap&format=bmp", {"--text", "Bitmap", "--format", "bmp"}},
      {"text=Glow&set=Style%20Params/Smooth=1&set=Style%20Params/Outer%20Glow%20Size=6",
       {"--text", "Glow", "--set", "Style Params/Smooth=1", "--set", "Style Params/Outer Glow Size=6"}},
      {"text=Retina&scale=2", {"--text", "Retina", "--scale", "2"}},
      {"text=Stream%20live&set=Fill%20Params/Outside%20Width=3&set=Fill%20Params/Transition%20Width=3",
       {"--text", "Stream live", "--set", "Fill Params/Outside Width=3", "--set", "Fill Params/Transition Width=3"}},
      {"text=Gold&preset=Gold", {"--text", "Gold", "--preset", "Gold"}},
  };
  for (title& x : t) {
    std::vector<std::string> a{render_program};
    a.insert(a.end(), x.args.begin(), x.args.end());
    a.insert(a.end(), {"-o", "-"});
    x.bytes = run_capture(a);
  }
  return t;
}

std::string path_of(const title& t) { return t.query.empty() ? "/render" : "/render?" + t.query; }

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(p / 100.0 * double(v.size())))];
}

struct load_result {
  std::vector<double> ms;
  long wrong = 0, failed = 0;
  double seconds = 0;
};

// clients threads, each over one keep-alive connection, requests in all,
// cycling through the titles; every answer compared with the command line's.
load_result load(int port, const std::vector<title>& t, int clients, long requests,
                 const std::function<void(long)>& at_count = {}) {
  load_result r;
  std::atomic<long> next{0}, wrong{0}, failed{0};
  std::vector<std::vector<double>> ms(static_cast<std::size_t>(clients));
  const auto start = clock_type::now();
  std::vector<std::thread> pool;
  for (int c = 0; c < clients; ++c)
    pool.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_url_encode(false);
      client.set_read_timeout(60, 0);
      for (long i; (i = next++) < requests;) {
        if (at_count) at_count(i);
        const title& x = t[std::size_t(i) % t.size()];
        const auto t0 = clock_type::now();
        httplib::Result res = client.Get(path_of(x));
        if (!res) res = client.Get(path_of(x));  // a keep-alive connection the server closed: once more
        ms[std::size_t(c)].push_back(ms_since(t0));
        if (!res || res->status != 200) ++failed;
        else if (res->body != x.bytes) ++wrong;
      }
    });
  for (std::thread& p : pool) p.join();
  r.seconds = ms_since(start) / 1000;
  for (auto& v : ms) r.ms.insert(r.ms.end(), v.begin(), v.end());
  r.wrong = wrong;
  r.failed = failed;
  return r;
}

void print_load(const char* what, const load_result& r) {
  std::printf("%-34s %7zu requests  %8.0f req/s  p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms  failed %ld  wrong bytes %ld\n",
              what, r.ms.size(), double(r.ms.size()) / r.seconds, percentile(r.ms, 50), percentile(r.ms, 99),
              percentile(r.ms, 100), r.failed, r.wrong);
  std::fflush(stdout);
}

void warm(const std::vector<title>& t) {
  std::vector<double> cli;
  for (int i = 0; i < 30; ++i) {
    const auto t0 = clock_type::now();
    run_capture({render_program, "-o", "-"});
    cli.push_back(ms_since(t0));
  }
  server s({});
  const load_result one = [&] {
    load(s.port, {t[0]}, 1, 50);
    return load(s.port, {t[0]}, 1, 2000);
  }();
  const double a = percentile(cli, 50), b = percentile(one.ms, 50);
  std::printf("warm: titlora-render -o - median %.2f ms; a warm request of the same title median %.3f ms: %.3fx\n", a,
              b, b / a);
}

void latency(const std::vector<title>& t) {
  server s({});
  load(s.port, t, 8, 500);
  print_load("8 clients, mixed titles:", load(s.port, t, 8, 16000));
  print_load("64 clients, mixed titles:", load(s.port, t, 64, 32000));
}

double jobs_rate(const std::vector<title>& t, int lines, int workers) {
  // The same titles as jobs, written to memory.
  std::string dir = "/dev/shm/titlora_serve_bench";
  std::string jobs;
  for (int i = 0; i < lines; ++i) {
    const title& x = t[std::size_t(i) % t.size()];
    std::string line = "{\"output\": \"" + dir + "/" + std::to_string(i) + (x.query.find("format=bmp") != std::string::npos ? ".bmp" : ".png") + "\", \"no-sync\": true";
    std::string set;
    for (std::size_t k = 0; k < x.args.size(); ++k) {
      const std::string& o = x.args[k];
      if (o == "--transparent") {
        line += ", \"transparent\": true";
      } else if (o == "--set") {
        const std::string& v = x.args[++k];
        const std::size_t eq = v.find('=');
        set += std::string(set.empty() ? "" : ", ") + "\"" + v.substr(0, eq) + "\": \"" + v.substr(eq + 1) + "\"";
      } else {
        line += ", \"" + o.substr(2) + "\": \"" + x.args[++k] + "\"";
      }
    }
    if (!set.empty()) line += ", \"set\": {" + set + "}";
    jobs += line + "}\n";
  }
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto t0 = clock_type::now();
  run_capture({render_program, "--jobs", "-", "-j", std::to_string(workers)}, jobs.c_str());
  const double s = ms_since(t0) / 1000;
  std::filesystem::remove_all(dir);
  return lines / s;
}

void keepalive(const std::vector<title>& t) {
  const int cores = int(std::thread::hardware_concurrency());
  for (int workers : {4, 8, cores}) {
    const double jobs = jobs_rate(t, 20000, workers);
    // A queue that holds every client's request: a refusal is no render.
    server s({"-j", std::to_string(workers), "--queue", "64"});
    long rss_10k = -1;
    const load_result r = load(s.port, t, 64, workers == cores ? 100000 : 30000, [&](long i) {
      if (i == 10000) rss_10k = s.rss_kib();
    });
    const long rss_end = s.rss_kib();
    char what[64];
    std::snprintf(what, sizeof what, "-j %d, 64 clients, keep-alive:", workers);
    print_load(what, r);
    std::printf("    --jobs -j %d: %.0f titles/s; the server %.2fx of it; RSS after 10 000 %ld KiB, at the end %ld KiB (%+.1f%%)\n",
                workers, jobs, double(r.ms.size()) / r.seconds / jobs, rss_10k, rss_end,
                100.0 * double(rss_end - rss_10k) / double(rss_10k));
  }
}

int connect_to(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void hostile(const std::vector<title>& t) {
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
  // The slow titles are stopped at 2 s: the worst title within the size
  // limits takes about 6.5 s on one core.
  server s({"--max-connections", "12000", "--request-timeout", "2"});
  const int port = s.port;
  std::atomic<bool> done{false};
  std::atomic<long> loris_cut{0}, floods{0}, flood_413{0}, slow_504{0}, idle_held{0};
  std::vector<std::thread> attackers;

  // Slow loris: 100 connections, a header byte every 50 ms.
  attackers.emplace_back([&] {
    std::vector<int> fds;
    for (int i = 0; i < 100; ++i) fds.push_back(connect_to(port));
    for (int& fd : fds) send(fd, "GET /render?text=loris HTTP/1.1\r\nHost: x\r\n", 40, MSG_NOSIGNAL);
    while (!done) {
      for (int& fd : fds) {
        if (fd < 0 || send(fd, "X", 1, MSG_NOSIGNAL) != 1) {
          if (fd >= 0) close(fd), ++loris_cut;
          fd = connect_to(port);
          if (fd >= 0) send(fd, "GET /render?text=loris HTTP/1.1\r\nHost: x\r\n", 40, MSG_NOSIGNAL);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int fd : fds) close(fd);
  });
  // A 1 GB body, sent again each time the server closes it.
  attackers.emplace_back([&] {
    const std::string chunk(1 << 16, '{');
    while (!done) {
      const int fd = connect_to(port);
      if (fd < 0) continue;
      const std::string head = "POST /render HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n";
      send(fd, head.data(), head.size(), MSG_NOSIGNAL);
      for (long sent = 0; sent < (1L << 30) && !done; sent += long(chunk.size()))
        if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) break;
      char answer[32] = {};
      if (recv(fd, answer, sizeof answer - 1, 0) > 0 && std::strncmp(answer, "HTTP/1.1 413", 12) == 0) ++flood_413;
      ++floods;
      close(fd);
    }
  });
  // 10 000 idle connections, held.
  attackers.emplace_back([&] {
    std::vector<int> fds;
    for (int i = 0; i < 10000 && !done; ++i) {
      const int fd = connect_to(port);
      if (fd >= 0) fds.push_back(fd);
    }
    idle_held = long(fds.size());
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int fd : fds) close(fd);
  });
  // Titles that would take minutes, four at a time.
  const std::string slow =
      "/render?text=WWWWWW&scale=4&set=Font%20Params/Size=400&set=Style%20Params/Smooth=1"
      "&set=Style%20Params/Outer%20Glow%20Size=100&set=Style%20Params/Inner%20Glow%20Size=100"
      "&set=Style%20Params/Shadow%20Blur=100&set=Style%20Params/Bevel%20Style=4&set=Style%20Params/Bevel%20Size=100"
      "&set=Style%20Params/Bevel%20Soften=16&set=Style%20Params/Stroke%201%20Width=50"
      "&set=Style%20Params/Inside%20Gradient=1";
  for (int i = 0; i < 4; ++i)
    attackers.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", port);
      c.set_url_encode(false);
      c.set_read_timeout(60, 0);
      while (!done) {
        const httplib::Result r = c.Get(slow + "&format=" + (i % 2 ? "bmp" : "png"));
        if (r && r->status == 504) ++slow_504;
      }
    });

  // The attack under way: the idle connections open, the slow titles on their workers.
  for (int i = 0; i < 3000 && idle_held == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  httplib::Client probe("127.0.0.1", port);
  const httplib::Result m = probe.Get("/metrics");
  const load_result good = load(port, t, 64, 20000);
  done = true;
  for (std::thread& a : attackers) a.join();
  print_load("64 good clients under attack:", good);
  std::size_t at = m ? m->body.find("\ntitlora_connections_open ") : std::string::npos;
  if (at != std::string::npos) ++at;
  std::printf("    attackers: %ld idle connections held (the server had %s open), slow loris cut %ld times, "
              "%ld 1 GB bodies (%ld answered 413), %ld slow titles stopped with 504\n",
              long(idle_held), at == std::string::npos ? "?" : m->body.substr(at + 25, m->body.find('\n', at) - at - 25).c_str(),
              long(loris_cut), long(floods), long(flood_413), long(slow_504));
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  std::string self = argv[0];
  render_program = self.substr(0, self.rfind('/') + 1) + "titlora-render";
  std::vector<std::string> phases(argv + 1, argv + argc);
  if (phases.empty()) phases = {"warm", "latency", "keepalive", "hostile"};
  const std::vector<title> t = titles();
  for (const title& x : t)
    if (x.bytes.empty()) std::printf("the command line gave nothing for '%s'\n", x.query.c_str());
  std::printf("titlora-render --serve on loopback, %u cores\n", std::thread::hardware_concurrency());
  for (const std::string& p : phases) {
    if (p == "warm") warm(t);
    else if (p == "latency") latency(t);
    else if (p == "keepalive") keepalive(t);
    else if (p == "hostile") hostile(t);
  }
  return 0;
}
