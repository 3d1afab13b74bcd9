// Starts the real titlora-render --serve on 127.0.0.1:0, in a directory of
// its own, and talks to it: through cpp-httplib's client, or through raw
// sockets for what a well-behaved client never sends.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <netinet/in.h>
#include <arpa/inet.h>

#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTemporaryDir>

#include <httplib.h>
#include <gtest/gtest.h>

namespace serve_fixture {

inline QString program() { return QStringLiteral(TITLORA_RENDER); }

// The program's answer for a command line, as its bytes on standard output.
inline QByteArray command_line_bytes(const QString& dir, QStringList args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(program(), args << "-o" << "-");
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

// The program's message for a command line that fails, without its prefix.
inline QString command_line_error(const QString& dir, QStringList args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(program(), args << "-o" << "out.png");
  EXPECT_TRUE(p.waitForFinished(60000));
  return QString::fromUtf8(p.readAllStandardError()).section(u'\n', 0, 0).remove(QStringLiteral("titlora-render: "));
}

class server {
 public:
  explicit server(QStringList args = {}) {
    EXPECT_TRUE(dir.isValid());
    process.setWorkingDirectory(dir.path());
    process.start(program(), QStringList{"--serve", "127.0.0.1:0"} + args);
    static const QRegularExpression ready(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)\\n"));
    QByteArray out;
    while (!ready.match(QString::fromUtf8(out)).hasMatch() && process.state() != QProcess::NotRunning &&
           process.waitForReadyRead(60000))
      out += process.readAllStandardOutput();
    const QRegularExpressionMatch m = ready.match(QString::fromUtf8(out));
    EXPECT_TRUE(m.hasMatch()) << out.toStdString() << process.readAllStandardError().toStdString();
    port = m.captured(1).toInt();
  }
  ~server() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(30000)) process.kill();
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    c.set_url_encode(false);  // the tests write their queries encoded
    // One connection for a client's requests, so that each is answered,
    // logged and counted before the next is read.
    c.set_keep_alive(true);
    return c;
  }
  // SIGTERM, then the exit status (-1 for a crash).
  int stop() {
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(60000));
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
  // The value of a metric line ("titlora_renders_running"); -1 when absent.
  double metric(const std::string& name) const {
    const httplib::Result r = client().Get("/metrics");
    if (!r) return -1;
    for (const QString& line : QString::fromStdString(r->body).split(u'\n'))
      if (line.startsWith(QString::fromStdString(name) + u' ')) return line.section(u' ', 1).toDouble();
    return -1;
  }
  // Waits until the metric has the value (or the server is gone).
  bool wait_for_metric(const std::string& name, double value) const {
    for (int i = 0; i < 600000; ++i) {
      if (metric(name) == value) return true;
      if (process.state() == QProcess::NotRunning) return false;
      QThread::yieldCurrentThread();
    }
    return false;
  }

  QTemporaryDir dir;
  QProcess process;
  int port = 0;
};

// A raw connection to the server.
class raw_socket {
 public:
  explicit raw_socket(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~raw_socket() { ::close(fd); }
  bool send_all(const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
      const ssize_t n = ::send(fd, bytes.constData() + at, std::size_t(bytes.size() - at), MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += n;
    }
    return true;
  }
  // Everything until the server closes the connection (at most a minute).
  QByteArray read_to_close() {
    QByteArray all;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 60000) > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      all.append(buffer, n);
    }
    return all;
  }
  int fd = -1;
  bool connected = false;
};

}  // namespace serve_fixture
