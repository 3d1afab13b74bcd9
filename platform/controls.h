// The standard controls, bent to the behaviour the program's handlers rely on.
#pragma once

#include <functional>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "platform/radio_state.h"
#include "platform/scroll_range.h"

class QShortcut;

namespace platform {

// A scroll bar that shows a scroll_range: the range decides, the widget
// follows. It takes the focus by Tab and by click.
class scroll_bar : public QScrollBar {
  Q_OBJECT
 public:
  scroll_bar(Qt::Orientation orientation, scroll_range& range, QWidget* parent = nullptr);

  scroll_range& range() { return range_; }

  std::function<void()> on_enter;
  std::function<void()> on_exit;

 signals:
  // The bar was moved from outside the range (the user, or a program
  // setting the widget's value as the user would), once the range's rules
  // have run: every bar they moved shows its new position by then. A
  // position the range itself moves (a lowered maximum) sends nothing.
  void user_moved();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void show_range();

  scroll_range& range_;
  bool showing_ = false;
};

// A radio button that shows a radio_state; its caption stands left of it.
class radio_button : public QRadioButton {
  Q_OBJECT
 public:
  radio_button(const QString& caption, radio_state& state, QWidget* parent = nullptr);
  radio_state& state() { return state_; }

 private:
  radio_state& state_;
};

// A check box whose caption stands left of it.
class check_box : public QCheckBox {
  Q_OBJECT
 public:
  explicit check_box(const QString& caption, QWidget* parent = nullptr);
};

// A push button that Enter presses while it has the focus. No button is
// ever the window's default.
class push_button : public QPushButton {
  Q_OBJECT
 public:
  explicit push_button(const QString& caption, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A button with a glyph and a kind. Setting a kind gives the button that
// kind's stock glyph, caption and roles; only button_kind::no makes it the cancel
// button, which Esc in its window presses.
enum class button_kind { custom = 0, ok = 1, cancel = 2, yes = 4, no = 5 };

class glyph_button : public push_button {
  Q_OBJECT
 public:
  explicit glyph_button(const QString& caption, QWidget* parent = nullptr);

  button_kind kind() const { return kind_; }
  void set_kind(button_kind k);
  void set_glyph(const QIcon& glyph);
  bool cancel() const { return cancel_; }
  void set_cancel(bool c);
  bool is_default() const { return default_; }
  void set_default(bool d) { default_ = d; }

 private:
  button_kind kind_ = button_kind::custom;
  bool cancel_ = false;
  bool default_ = false;
  QShortcut* escape_ = nullptr;
};

// The text box: no length limit; the editing keys (Ctrl+X, Ctrl+C, Ctrl+V,
// Ctrl+A, Ctrl+Z, Ctrl+Shift+Z) act on the text, and every other shortcut of
// the window comes before the box's own keys.
class line_edit : public QLineEdit {
  Q_OBJECT
 public:
  explicit line_edit(QWidget* parent = nullptr);

  // Runs for every key pressed in the box, before the box handles it.
  std::function<void(QKeyEvent*)> on_key_down;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// A timer that fires every interval while enabled. Enabling a running timer
// keeps its schedule.
class interval_timer : public QObject {
  Q_OBJECT
 public:
  explicit interval_timer(int interval_ms, QObject* parent = nullptr);

  bool enabled() const { return timer_.isActive(); }
  void set_enabled(bool e);
  int interval() const { return timer_.interval(); }
  // The time left before the next tick, in milliseconds; -1 when disabled.
  int remaining_ms() const { return timer_.remainingTime(); }

  std::function<void()> on_timer;

 private:
  QTimer timer_;
};

}  // namespace platform
