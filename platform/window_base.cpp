/*
 * Turns Qt's show, resize, close and change events into calls of the window's handlers, and
 * translates sizes between the client area, the window and its frame. A close passes through
 * on_close_query and then on_close, and either can stop it.
 */
#include "platform/window_base.h"

#include <exception>

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QShowEvent>

#include "platform/application.h"

namespace platform {

namespace {

// The colour, font and file dialogs and the message boxes stand for the
// platform's common dialogs, which are no windows of the program's own: the
// focus going to one of them does not deactivate the window.
bool is_common_dialog(const QWidget* w) {
  // qobject_cast gives null for a null w, so having no active window counts as no common dialog.
  return qobject_cast<const QColorDialog*>(w) || qobject_cast<const QFontDialog*>(w) ||
         qobject_cast<const QFileDialog*>(w) || qobject_cast<const QMessageBox*>(w);
}

}  // namespace

window_base::window_base(QWidget* parent) : QMainWindow(parent) {}

int window_base::client_width() const { return centralWidget() ? centralWidget()->width() : width(); }
int window_base::client_height() const { return centralWidget() ? centralWidget()->height() : height(); }

void window_base::set_client_width(int w) { resize(width() + w - client_width(), height()); }
// resize takes the size without the frame, so the height outside the central widget is added back:
// height 600 with a client height of 570 becomes 430 for h = 400.
void window_base::set_client_height(int h) { resize(width(), height() + h - client_height()); }

void window_base::set_outer_left(int x) { move(x, outer_top()); }
void window_base::set_outer_top(int y) { move(outer_left(), y); }
// The frame's share comes off first: outer width 816, width 800 and w = 500 give 484.
void window_base::set_outer_width(int w) { resize(w - (outer_width() - width()), height()); }
void window_base::set_outer_height(int h) { resize(width(), h - (outer_height() - height())); }

int window_base::window_state_code() const {
  const Qt::WindowStates s = windowState();
  // Qt can hold both flags at once; a window minimised while maximised reports 1.
  if (s & Qt::WindowMinimized) return 1;
  if (s & Qt::WindowMaximized) return 2;
  return 0;
}

void window_base::set_window_state_code(int state) {
  switch (state) {
    case 1: setWindowState(Qt::WindowMinimized); break;
    case 2: setWindowState(Qt::WindowMaximized); break;
    default: setWindowState(Qt::WindowNoState); break;
  }
}

void window_base::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, as on restoring a minimised window.
  // shown_ is set before the handler, so a nested show event cannot run it twice.
  if (!shown_ && !event->spontaneous()) {
    shown_ = true;
    // An error skips the rest of the show handler; start-up goes on.
    run_guarded(on_show);
  }
  QMainWindow::showEvent(event);
}

void window_base::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (on_resize) run_guarded(on_resize);
}

void window_base::closeEvent(QCloseEvent* event) {
  bool can_close = true;
  if (on_close_query) run_guarded([&] { on_close_query(can_close); });
  if (!can_close) {
    event->ignore();
    return;
  }
  // Not run_guarded here: a false result and a thrown error must both lead to event->ignore().
  try {
    if (on_close && !on_close()) {
      event->ignore();
      return;
    }
  } catch (const std::exception& e) {
    event->ignore();
    application::handle_exception(e.what());
    return;
  }
  event->accept();
}

void window_base::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && on_deactivate &&
      !is_common_dialog(QApplication::activeWindow()))
    run_guarded(on_deactivate);
  if (event->type() == QEvent::WindowStateChange && on_window_state) {
    const auto* e = static_cast<QWindowStateChangeEvent*>(event);
    // An old state of minimised with neither flag now counts as restored; normal to minimised does
    // not.
    const bool restored = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) &&
                          (e->oldState() & (Qt::WindowMaximized | Qt::WindowMinimized));
    if ((windowState() & Qt::WindowMaximized) || restored) run_guarded(on_window_state);
  }
  // Minimising a window is a size event of its own.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && on_resize)
    run_guarded(on_resize);
}

}  // namespace platform
