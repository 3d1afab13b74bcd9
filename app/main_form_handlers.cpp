// Which handler each event of the window's components calls.
#include <QAction>

#include "app/main_form.h"
#include "platform/controls.h"
#include "platform/paint_box.h"

using namespace platform;

// Ties the window's events to its handler methods and takes the ties away again. connect_handlers
// runs in the constructor after create_layout and create_menu, because it dereferences the
// controls, actions and timer they make. Plain callbacks serve the form, paint boxes, text box,
// timer and params; Qt signals serve the buttons, check box and menu actions. The destructor calls
// disconnect_handlers before it frees the engine objects, so a late event finds no handler that
// would use them.
void TMainForm::connect_handlers() {
  on_show = [this] { FormShow(); };
  on_resize = [this] {
    // Docking comes first because FormResize reads the widths it gives the group box and the
    // bottom panel. It comes again because FormResize may enlarge the client, changes the paint
    // boxes' heights and sets bottom_panel_top_.
    dock();
    FormResize();
    dock();
  };
  on_close_query = [this](bool& can_close) { FormCloseQuery(can_close); };
  on_close = [this] { return close_with_settings(); };
  on_deactivate = [this] { FormDeactivate(); };

  TextSourcePaintBox->on_paint = [this](t_paint_box& b) { PaintBoxPaint(b); };
  TextTargetPaintBox->on_paint = [this](t_paint_box& b) { PaintBoxPaint(b); };
  InsidePaintBox->on_paint = [this](t_paint_box&) { InsidePaintBoxPaint(); };
  OutSidePaintBox->on_paint = [this](t_paint_box&) { OutSidePaintBoxPaint(); };

  connect(RenderBitBtn, &QPushButton::clicked, this, guarded([this] { RenderBitBtnClick(); }));
  connect(FontButton, &QPushButton::clicked, this, guarded([this] { FontButtonClick(); }));
  connect(InsideSelectButton, &QPushButton::clicked, this, guarded([this] { InsideSelectButtonClick(); }));
  connect(OutsideSelectButton, &QPushButton::clicked, this, guarded([this] { OutsideSelectButtonClick(); }));
  connect(BackgroundButton, &QPushButton::clicked, this, guarded([this] { BackgroundButtonClick(); }));
  connect(ShadowButton, &QPushButton::clicked, this, guarded([this] { ShadowButtonClick(); }));
  // The other direction is FormShow's: it sets the box from params.shadowing once the settings are
  // loaded.
  connect(ShadowingCheckBox, &QCheckBox::toggled, this, [this](bool on) { params.shadowing = on; });

  // RadioButtonClick uses the button passed here only to choose which swatch to repaint.
  params.inside_plain.on_click = [this] { RadioButtonClick(InsidePlainRadioButton); };
  params.inside_bmp.on_click = [this] { RadioButtonClick(InsideBmpRadioButton); };
  params.outside_plain.on_click = [this] { RadioButtonClick(OutsidePlainRadioButton); };
  params.outside_bmp.on_click = [this] { RadioButtonClick(OutsideBmpRadioButton); };
  params.show_value = [this](render::value_label which, int v) { show_value(which, v); };

  TotWidScrollBar->on_enter = [this] { TotWidScrollBarEnter(); };
  TotWidScrollBar->on_exit = [this] { TotWidScrollBarExit(); };
  TextEdit->on_key_down = [this](QKeyEvent* e) { TextEditKeyDown(e); };

  connect(SaveAsItm, &QAction::triggered, this, guarded([this] { SaveAsItmClick(); }));
  connect(ClipItm, &QAction::triggered, this, guarded([this] { ClipItmClick(); }));
  connect(ExitItm, &QAction::triggered, this, guarded([this] { ExitItmClick(); }));
  connect(IndexItm, &QAction::triggered, this, guarded([this] { IndexItmClick(); }));
  connect(AboutItm, &QAction::triggered, this, guarded([this] { AboutItmClick(); }));

  TargetTimer->on_timer = [this] { TimerTimer(); };
}

void TMainForm::disconnect_handlers() {
  on_show = nullptr;
  on_resize = nullptr;
  on_close_query = nullptr;
  on_close = nullptr;
  on_deactivate = nullptr;
  for (t_paint_box* box : {TextSourcePaintBox, TextTargetPaintBox, InsidePaintBox, OutSidePaintBox})
    box->on_paint = nullptr;
  TotWidScrollBar->on_enter = nullptr;
  TotWidScrollBar->on_exit = nullptr;
  TextEdit->on_key_down = nullptr;
  TargetTimer->on_timer = nullptr;
  params.show_value = nullptr;
  for (radio_state* r : {&params.inside_plain, &params.inside_bmp, &params.outside_plain, &params.outside_bmp})
    r->on_click = nullptr;
  // Drops what is connected to the window's own signals; the loop then drops its descendants'
  // connections that have the window as receiver or context, the lambdas above included.
  QObject::disconnect(this, nullptr, nullptr, nullptr);
  for (QObject* o : findChildren<QObject*>()) QObject::disconnect(o, nullptr, this, nullptr);
}
