// The application object: the event loop as the program's handlers expect it.
//
// - process_messages() dispatches the pending events and returns; a render
//   calls it at every text pixel, so it skips the dispatch when it served the
//   loop less than a couple of milliseconds ago.
// - on_deactivate runs when the program as a whole loses the activation.
// - An exception that escapes any handler is caught here and shown in the
//   error box as its text followed by a full stop (the default error
//   handler); the program goes on.
#pragma once

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QElapsedTimer>

namespace platform {

// The executable's file name without directory and extension, first letter
// capital and the rest lower case ("titlora" gives "Titlora").
QString application_title();

// The directory of the running executable, with a separator at its end, so
// that a file name can be appended directly; empty when it is unknown.
QString program_directory();
// Makes program_directory() give dir instead (the tests run the window in a
// directory of their own).
void set_program_directory(const QString& dir);

// Runs a handler; an exception that escapes it is shown the way the default
// error handler shows it, and the program goes on. Every hook of the layer
// runs its handler this way, so that no exception unwinds through Qt.
void run_guarded(const std::function<void()>& handler);

// A handler wrapped in run_guarded, for connecting to a signal.
template <class F>
auto guarded(F handler) {
  return [handler](auto&&...) { run_guarded(handler); };
}

class application : public QApplication {
  Q_OBJECT
 public:
  application(int& argc, char** argv);
  ~application() override;

  static application* instance();

  // Dispatches the pending events and returns.
  void process_messages();
  // Always dispatches, however recently the loop was served.
  void process_messages_now();

  std::function<void()> on_deactivate;

  // The help file shown by Help > Index.
  QString help_file;

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows an error the way the default error handler does.
  static void handle_exception(const char* what);

 private:
  QElapsedTimer since_served_;
};

// Serves the event loop from a loop that calls serve() very often. Reading
// the clock costs more than a text pixel of the classic pass, which calls it
// at every one, so the pump asks process_messages() only every stride-th
// call. A stride must keep stride calls far below the serving interval: the
// classic pass's calls are at most a row of background apart (some 50 us on
// the widest strip), so classic_pass_stride of them stay under a
// millisecond; a caller whose calls are far apart (the style pass serves
// once per row of its stages) takes 1.
class message_pump {
 public:
  static constexpr int classic_pass_stride = 16;

  explicit message_pump(int stride = 1) : app_(application::instance()), stride_(std::max(stride, 1)) {}
  void serve() {
    if (--left_ > 0) return;
    left_ = stride_;
    if (app_) app_->process_messages();
  }

 private:
  application* const app_;
  const int stride_;
  int left_ = 1;
};

}  // namespace platform
