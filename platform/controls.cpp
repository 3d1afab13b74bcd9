#include "platform/controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QShortcut>

#include "platform/application.h"
#include "platform/glyphs.h"

namespace platform {

scroll_bar::scroll_bar(Qt::Orientation orientation, scroll_range& range, QWidget* parent)
    : QScrollBar(orientation, parent), range_(range) {
  setFocusPolicy(Qt::StrongFocus);
  range_.on_view = [this] { show_range(); };
  show_range();
  // The user moved the bar: the range decides what the position becomes.
  connect(this, &QAbstractSlider::valueChanged, this, [this](int v) {
    if (showing_) return;
    run_guarded([this, v] { range_.set_position(v); });
    emit user_moved();
  });
}

void scroll_bar::show_range() {
  showing_ = true;
  setRange(range_.min(), range_.max());
  setSingleStep(range_.small_step());
  setPageStep(range_.large_step());
  setValue(range_.position());
  showing_ = false;
}

// Entering and leaving are moves of the focus between the controls of one
// window; the window losing or regaining the activation (a dialog opening,
// another program) is neither.
namespace {
bool within_window(const QFocusEvent* event) {
  return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}
}  // namespace

void scroll_bar::focusInEvent(QFocusEvent* event) {
  QScrollBar::focusInEvent(event);
  if (on_enter && within_window(event)) run_guarded(on_enter);
}

void scroll_bar::focusOutEvent(QFocusEvent* event) {
  QScrollBar::focusOutEvent(event);
  if (on_exit && within_window(event)) run_guarded(on_exit);
}

radio_button::radio_button(const QString& caption, radio_state& state, QWidget* parent)
    : QRadioButton(caption, parent), state_(state) {
  setLayoutDirection(Qt::RightToLeft);
  // The designed boxes are tight: a caption and its button take no more
  // than the classic controls did.
  setStyleSheet(QStringLiteral("QRadioButton { spacing: 3px; }"));
  setAutoExclusive(false);  // the radio_state pair does the exclusion
  state_.on_view = [this] { setChecked(state_.checked()); };
  setChecked(state_.checked());
  connect(this, &QAbstractButton::clicked, this, [this] {
    setChecked(true);
    run_guarded([this] { state_.click(); });
  });
}

check_box::check_box(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  setLayoutDirection(Qt::RightToLeft);
}

push_button::push_button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setAutoDefault(false);
  setDefault(false);
}

void push_button::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
    animateClick();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

glyph_button::glyph_button(const QString& caption, QWidget* parent) : push_button(caption, parent) {}

void glyph_button::set_glyph(const QIcon& glyph) { setIcon(glyph); }

void glyph_button::set_kind(button_kind k) {
  kind_ = k;
  switch (k) {
    case button_kind::yes:
      setIcon(stock_glyph(glyph_yes));
      setText(QStringLiteral("&Yes"));
      default_ = true;
      set_cancel(false);
      break;
    case button_kind::no:
      setIcon(stock_glyph(glyph_no));
      setText(QStringLiteral("&No"));
      default_ = false;
      set_cancel(true);
      break;
    case button_kind::ok:
      setIcon(stock_glyph(glyph_yes));
      setText(QStringLiteral("OK"));
      default_ = true;
      set_cancel(false);
      break;
    case button_kind::cancel:
      setIcon(stock_glyph(glyph_no));
      setText(QStringLiteral("Cancel"));
      default_ = false;
      set_cancel(true);
      break;
    case button_kind::custom:
      break;
  }
}

void glyph_button::set_cancel(bool c) {
  cancel_ = c;
  if (c && !escape_) {
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), window(), nullptr, nullptr, Qt::WindowShortcut);
    connect(escape_, &QShortcut::activated, this, [this] {
      if (cancel_ && isEnabled() && isVisible()) click();
    });
  }
  if (escape_) escape_->setEnabled(c);
}

line_edit::line_edit(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(std::numeric_limits<int>::max());
}

bool line_edit::event(QEvent* event) {
  // The editing keys of every text field (cut, copy, paste, select all,
  // undo, redo) act on the text; any other key with Ctrl or Alt goes to the
  // window's shortcuts first, and still reaches the box when none takes it.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* ke = static_cast<QKeyEvent*>(event);
    const bool editing = ke->matches(QKeySequence::Cut) || ke->matches(QKeySequence::Copy) ||
                         ke->matches(QKeySequence::Paste) || ke->matches(QKeySequence::SelectAll) ||
                         ke->matches(QKeySequence::Undo) || ke->matches(QKeySequence::Redo);
    if (!editing && (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      event->ignore();
      return false;
    }
  }
  return QLineEdit::event(event);
}

void line_edit::keyPressEvent(QKeyEvent* event) {
  if (on_key_down) run_guarded([this, event] { on_key_down(event); });
  QLineEdit::keyPressEvent(event);
}

interval_timer::interval_timer(int interval_ms, QObject* parent) : QObject(parent) {
  timer_.setInterval(interval_ms);
  connect(&timer_, &QTimer::timeout, this, [this] { run_guarded(on_timer); });
}

void interval_timer::set_enabled(bool e) {
  if (e == timer_.isActive()) return;
  if (e)
    timer_.start();
  else
    timer_.stop();
}

}  // namespace platform
