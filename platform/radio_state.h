// The checked state of a radio button, apart from its widget.
//
// Checking a button, by the user or by the program, unchecks its peer and
// runs on_click; unchecking runs nothing. The window's radio buttons show
// one of these; the headless renderer uses it bare.
#pragma once

#include <functional>

namespace platform {

class radio_state {
 public:
  bool checked() const { return checked_; }

  void set_checked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    if (v && peer_ && peer_->checked_) {
      peer_->checked_ = false;
      if (peer_->on_view) peer_->on_view();
    }
    if (on_view) on_view();
    if (v && on_click) on_click();
  }

  // A click on a button that is already checked runs on_click as well.
  void click() {
    if (checked_) {
      if (on_click) on_click();
    } else {
      set_checked(true);
    }
  }

  static void pair(radio_state& a, radio_state& b) {
    a.peer_ = &b;
    b.peer_ = &a;
  }

  std::function<void()> on_click;
  std::function<void()> on_view;

 private:
  bool checked_ = false;
  radio_state* peer_ = nullptr;
};

}  // namespace platform
