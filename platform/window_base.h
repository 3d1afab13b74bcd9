// A main window with the lifecycle events the program's handlers expect.
//
// - on_show runs once, as the window is first shown, before it is visible.
// - on_resize runs on every size event, also on minimising.
// - on_close_query decides whether a close goes on; on_close runs for a close
//   that goes on, and may still abandon it by returning false. An error in
//   on_close abandons the close (the default error handler shows it) and the
//   window stays open.
// - on_deactivate runs when another window of the program takes the focus
//   (a common dialog or message box is none).
// - on_window_state runs when the window is maximised, or restored from
//   maximised or minimised.
// The client area is the central widget, below the menu bar.
#pragma once

#include <functional>

#include <QMainWindow>

namespace platform {

class window_base : public QMainWindow {
  Q_OBJECT
 public:
  explicit window_base(QWidget* parent = nullptr);

  int client_width() const;
  int client_height() const;
  void set_client_width(int w);
  void set_client_height(int h);

  // Outer bounds: the frame's.
  int outer_left() const { return frameGeometry().x(); }
  int outer_top() const { return frameGeometry().y(); }
  int outer_width() const { return frameGeometry().width(); }
  int outer_height() const { return frameGeometry().height(); }
  void set_outer_left(int x);
  void set_outer_top(int y);
  void set_outer_width(int w);
  void set_outer_height(int h);

  // 0 normal, 1 minimised, 2 maximised.
  int window_state_code() const;
  void set_window_state_code(int state);

  std::function<void()> on_show;
  std::function<void()> on_resize;
  std::function<void(bool& can_close)> on_close_query;
  std::function<bool()> on_close;
  std::function<void()> on_deactivate;
  std::function<void()> on_window_state;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool shown_ = false;
};

}  // namespace platform
