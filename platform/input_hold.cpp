#include "platform/input_hold.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

namespace {

// Sees every event the application delivers. A press reaches the window
// and then the widget (and maybe its parents): counting it more than once
// only skips numbers.
class hold_watcher final : public QObject {
 public:
  explicit hold_watcher(QObject* parent) : QObject(parent) {}

  unsigned hold() const { return buttons_ != Qt::NoButton || key_down_ ? number_ : 0; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
        buttons_ = static_cast<QMouseEvent*>(event)->buttons();
        ++number_;
        break;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->isAutoRepeat()) break;
        key_down_ = event->type() == QEvent::KeyPress;
        ++number_;
        break;
      // Keys and buttons released while another program had the input
      // never report it here.
      case QEvent::ApplicationDeactivate:
        buttons_ = Qt::NoButton;
        key_down_ = false;
        ++number_;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  Qt::MouseButtons buttons_ = Qt::NoButton;
  bool key_down_ = false;
  unsigned number_ = 1;
};

hold_watcher* watcher = nullptr;

}  // namespace

void watch_input_holds() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || watcher) return;
  watcher = new hold_watcher(app);
  QObject::connect(watcher, &QObject::destroyed, [] { watcher = nullptr; });
  app->installEventFilter(watcher);
}

unsigned current_hold() { return watcher ? watcher->hold() : 0; }

}  // namespace platform
