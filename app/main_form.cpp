// The main window's lifecycle: start-up, the resize rule, the events that
// interrupt a render, and shutdown.
#include "app/main_form.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include "platform/controls.h"
#include "platform/error.h"
#include "platform/message_box.h"
#include "platform/paint_box.h"
#include "settings/settings_file.h"

using namespace platform;

TMainForm* MainForm = nullptr;

// What the settings file reads and writes outside the effect parameters: the
// window's placement and the text box.
class TMainForm::t_holders : public settings::t_settings_holders {
 public:
  explicit t_holders(TMainForm& f) : f_(f) {}
  render::t_effect_params& params() override { return f_.params; }
  int window_state() const override { return f_.window_state_code(); }
  void set_window_state(int state) override { f_.set_window_state_code(state); }
  QRect window_bounds() const override {
    return {f_.outer_left(), f_.outer_top(), f_.outer_width(), f_.outer_height()};
  }
  void set_window_left(int v) override { f_.set_outer_left(v); }
  void set_window_top(int v) override { f_.set_outer_top(v); }
  void set_window_width(int v) override { f_.set_outer_width(v); }
  void set_window_height(int v) override { f_.set_outer_height(v); }
  QSize screen_size() const override {
    const QScreen* s = f_.screen();
    return s ? s->size() : QSize(1024, 768);
  }
  QString text() const override { return f_.TextEdit->text(); }
  void set_text(const QString& t) override { f_.TextEdit->setText(t); }

 private:
  TMainForm& f_;
};

TMainForm::TMainForm() {
  MainForm = this;
  create_layout();
  create_menu();
  connect_handlers();
  set_tab_order();
  holders_ = std::make_unique<t_holders>(*this);
  try {
    FormCreate();
  } catch (const std::exception& e) {
    t_application::handle_exception(e.what());
  }
}

TMainForm::~TMainForm() {
  // The components outlive this part of the window by a little: their last
  // events (focus leaving as the window goes) must not reach its handlers.
  disconnect_handlers();
  if (auto* app = t_application::instance()) {
    app->on_message = nullptr;
    app->on_deactivate = nullptr;
  }
  FormDestroy();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate() {
  closing = false;
  rendering = false;
  if (auto* app = t_application::instance()) {
    app->on_message = [this](const t_msg& m, bool& handled) { app_message(m, handled); };
    app->on_deactivate = [this] { FormDeactivate(); };
  }
  text_comparer = std::make_unique<render::t_text_comparer>();
  dist_data = std::make_unique<render::t_dist_data>();
}

void TMainForm::FormShow() {
  const QString dir = program_directory();
  bmp_dialog_initial_dir = dir;
  if (auto* app = t_application::instance()) app->help_file = dir + QStringLiteral("Titlora.hlp");
  settings_path = dir + settings_path;
  settings::load_settings(settings_path, *holders_);
  ShadowingCheckBox->setChecked(params.shadowing);
  params.bring_bars_in_line();
}

void TMainForm::FormResize() {
  if (!closing) stop_rendering();
  const int h = ShadowsGroupBox->height();
  // h * 5.2 and h * 2.5, rounded; h * 5.2 never ends in a half, and a half of
  // h * 2.5 goes to the even neighbour (277.5 gives 278).
  const int w_min = (h * 52 + 5) / 10;
  int h_min = h * 5 / 2;
  if (h * 5 % 2 != 0 && h_min % 2 != 0) ++h_min;
  if (client_width() < w_min) set_client_width(w_min);
  if (client_height() < h_min) set_client_height(h_min);
  InsidePaintBox->resize(FontFillingGroupBox->width() - InsidePaintBox->x() - 7, InsidePaintBox->height());
  OutSidePaintBox->resize(FontFillingGroupBox->width() - OutSidePaintBox->x() - 7, OutSidePaintBox->height());
  const int r = client_height() - FontFillingGroupBox->height() - BottomPanel->height();
  TextSourcePaintBox->resize(TextSourcePaintBox->width(), r / 2 - 2);
  TextTargetPaintBox->resize(TextTargetPaintBox->width(), TextSourcePaintBox->height());
  bottom_panel_top_ = TextSourcePaintBox->y() + TextSourcePaintBox->height() + 2;
  BottomPanel->move(BottomPanel->x(), bottom_panel_top_);
  TextEdit->resize(BottomPanel->width() - TextEdit->x() - 8, TextEdit->height());
}

void TMainForm::FormCloseQuery(bool& can_close) {
  closing = true;
  if (rendering) {
    rendering = false;
    TargetTimer->set_enabled(true);
    can_close = false;
  }
}

void TMainForm::FormClose() { settings::save_settings(settings_path, *holders_); }

// A settings file that cannot be written keeps the window open, as the user
// may want to free the disk or fix the rights; but a program installed where
// it cannot write must still be closable.
bool TMainForm::close_with_settings() {
  try {
    FormClose();
    return true;
  } catch (const platform::error& e) {
    t_application::handle_exception(e.what());
    return ask_yes_no(QStringLiteral("Close without saving the settings?"), this);
  }
}

void TMainForm::FormDestroy() {
  text_comparer.reset();
  dist_data.reset();
}

void TMainForm::FormDeactivate() { stop_rendering(); }

void TMainForm::app_message(const t_msg& msg, bool& handled) {
  if ((msg.message == WM_SYSCOMMAND && msg.wParam == SC_MAXIMIZE) || msg.wParam == SC_RESTORE ||
      (msg.message == WM_NCLBUTTONDOWN && msg.wParam == HTMAXBUTTON))
    stop_rendering();
  handled = false;
}
