// The main window: every control of the program, its lifecycle, the render
// switch, the effect controls and the output and help commands. Handlers are
// named after component and event.
#pragma once

#include <memory>

#include <QString>

#include "platform/application.h"
#include "platform/color.h"
#include "platform/form.h"
#include "render/dist_data.h"
#include "render/effect_params.h"
#include "render/fast_depth.h"
#include "render/text_comparer.h"

class QAction;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;

namespace platform {
class t_bit_btn;
class t_button;
class t_check_box;
class t_edit;
class t_paint_box;
class t_radio_button;
class t_scroll_bar;
class t_timer;
}  // namespace platform

class TMainForm : public platform::t_form {
  Q_OBJECT
 public:
  TMainForm();
  ~TMainForm() override;

  // The components, as laid out.
  QFrame* ControlsPanel;
  QGroupBox* FontFillingGroupBox;
  QGroupBox* ShadowsGroupBox;
  QLabel* TotWidLabel;
  platform::t_scroll_bar* TotWidScrollBar;
  QLabel* TotWidValLabel;
  QLabel* InsideLabel;
  QFrame* InsidePanel;
  platform::t_radio_button* InsidePlainRadioButton;
  platform::t_radio_button* InsideBmpRadioButton;
  platform::t_button* InsideSelectButton;
  platform::t_paint_box* InsidePaintBox;
  QLabel* TransLabel;
  QLabel* MarginLabel;
  platform::t_scroll_bar* TransScrollBar;
  QLabel* TransValLabel;
  QLabel* BackgroundLabel;
  platform::t_button* BackgroundButton;
  QLabel* OutsideLabel;
  QLabel* EdgeWidthLabel;
  platform::t_scroll_bar* OutsideScrollBar;
  QLabel* OutsideValLabel;
  QFrame* OutsidePanel;
  platform::t_radio_button* OutsidePlainRadioButton;
  platform::t_radio_button* OutsideBmpRadioButton;
  platform::t_button* OutsideSelectButton;
  platform::t_paint_box* OutSidePaintBox;
  QLabel* SharpLabel;
  platform::t_scroll_bar* DiffusionScrollBar;
  QLabel* DiffuseLabel;
  platform::t_button* ShadowButton;
  platform::t_check_box* ShadowingCheckBox;
  QLabel* XLabel;
  platform::t_scroll_bar* XScrollBar;
  QLabel* XValLabel;
  QLabel* YLabel;
  platform::t_scroll_bar* YScrollBar;
  QLabel* YValLabel;
  platform::t_paint_box* TextSourcePaintBox;
  QFrame* BottomPanel;
  platform::t_bit_btn* RenderBitBtn;
  platform::t_button* FontButton;
  QLabel* TextLabel;
  platform::t_edit* TextEdit;
  platform::t_paint_box* TextTargetPaintBox;
  QMenu* FileMenu;
  QAction* SaveAsItm;
  QAction* ClipItm;
  QAction* ExitItm;
  QMenu* HelpMenu;
  QAction* IndexItm;
  QAction* AboutItm;
  platform::t_timer* TargetTimer;

  // The effect parameters, each in its holder.
  render::t_effect_params params;

  // The render switch.
  bool rendering = false;
  bool closing = false;

  // The engine objects; they live as long as the window.
  std::unique_ptr<render::t_text_comparer> text_comparer;
  std::unique_ptr<render::t_dist_data> dist_data;
  render::t_text_bounds text_bounds;
  // Gives a full pass its depths from a distance map made once per pass:
  // the same depths as the search, found many times faster.
  render::t_fast_depth fast_depth;

  // The settings file; the bare name until the window is first shown.
  QString settings_path = QStringLiteral("titlora.ini");

  // The shared dialogs' memory: the colour last chosen, the file name last
  // chosen and the directory the file dialog opens in.
  platform::TColor color_dialog_color = 0;
  QString bmp_dialog_file_name;
  QString bmp_dialog_initial_dir;

  // Lifecycle.
  void FormCreate();
  void FormShow();
  void FormResize();
  void FormCloseQuery(bool& can_close);
  void FormClose();
  bool close_with_settings();
  void FormDestroy();
  void FormDeactivate();
  void app_message(const platform::t_msg& msg, bool& handled);

  // The render switch.
  void RenderBitBtnClick();
  void TimerTimer();
  void stop_rendering();

  // Painting.
  void PaintBoxPaint(platform::t_paint_box& sender);
  void InsidePaintBoxPaint();
  void OutSidePaintBoxPaint();

  // The effect controls.
  void InsideSelectButtonClick();
  void OutsideSelectButtonClick();
  void BackgroundButtonClick();
  void ShadowButtonClick();
  void RadioButtonClick(platform::t_radio_button* sender);
  void FontButtonClick();
  void TextEditKeyDown(QKeyEvent* key);
  void TotWidScrollBarExit();
  void TotWidScrollBarEnter();

  // The output and help commands.
  void SaveAsItmClick();
  void ClipItmClick();
  void ExitItmClick();
  void IndexItmClick();
  void AboutItmClick();

 private:
  void create_layout();
  void create_menu();
  void connect_handlers();
  void disconnect_handlers();
  void set_tab_order();
  void dock();
  void set_locked_set_enabled(bool enabled);
  void update_source();
  bool choose_color(platform::TColor& color, bool solid_only);
  bool run_bmp_dialog(bool save);
  bool choose_bitmap(QString& file_name);
  void show_value(render::value_label which, int v);
  QLabel* value_label_of(render::value_label which) const;

  // The settings file's view of the window's holders.
  class t_holders;
  friend class t_holders;
  std::unique_ptr<t_holders> holders_;

  double scale_ = 1.0;
  int bottom_panel_top_ = 0;
  bool too_big_box_open_ = false;
};

extern TMainForm* MainForm;
