/*
 * Dispatches pending events for code that is busy, stops exceptions at the event loop, and derives
 * the program's title and directory from the executable's path. notify and run_guarded both catch
 * what a handler throws and pass it to handle_exception, so the program goes on. process_messages
 * checks since_served_ against the interval and leaves the work to process_messages_now.
 */
#include "platform/application.h"

#include <exception>

#include <QFileInfo>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "platform/message_box.h"

namespace platform {

namespace {

// A render serves the loop at every text pixel; dispatching costs about a
// microsecond even with nothing queued, so it is done at most this often.
constexpr qint64 serve_interval_ns = 2'000'000;

}  // namespace

QString application_title() {
  QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  if (name.isEmpty()) name = QCoreApplication::applicationName();
  if (name.isEmpty()) return name;
  return name.left(1).toUpper() + name.mid(1).toLower();
}

namespace {
QString& program_directory_override() {
  static QString dir;
  return dir;
}
}  // namespace

void set_program_directory(const QString& dir) { program_directory_override() = dir; }

QString program_directory() {
  // An override is returned as it was given, so it needs its own separator at the end; an empty
  // one brings back the executable's directory.
  if (!program_directory_override().isEmpty()) return program_directory_override();
  const QString exe = QCoreApplication::applicationFilePath();
  const int cut = exe.lastIndexOf('/');
  return cut < 0 ? QString() : exe.left(cut + 1);
}

application::application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationDisplayName(QString());
  connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s != Qt::ApplicationActive && on_deactivate) on_deactivate();
  });
  since_served_.start();
}

application::~application() = default;

application* application::instance() { return qobject_cast<application*>(QCoreApplication::instance()); }

void application::process_messages() {
  if (since_served_.nsecsElapsed() < serve_interval_ns) return;
  process_messages_now();
}

void application::process_messages_now() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Restarted after the dispatch, so that the time the handlers took does not count towards the
  // next interval.
  since_served_.restart();
}

void run_guarded(const std::function<void()>& handler) {
  try {
    if (handler) handler();
  } catch (const std::exception& e) {
    application::handle_exception(e.what());
  } catch (...) {
    application::handle_exception("Unknown error");
  }
}

void application::handle_exception(const char* what) {
  QString text = QString::fromUtf8(what);
  // "disk full" is shown as "disk full."; a text that already ends in a full stop gets no second
  // one.
  if (!text.endsWith('.')) text += '.';
  show_error(text);
}

bool application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    handle_exception(e.what());
  } catch (...) {
    handle_exception("Unknown error");
  }
  return false;
}

}  // namespace platform
