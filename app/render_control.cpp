// The render switch: the Render button that turns into Stop, the controls
// locked while a render runs, the delayed start, every way a render is
// stopped, and the paint of the two strips.
#include <QAction>
#include <QGroupBox>
#include <QMenu>

#include "app/main_form.h"
#include "platform/controls.h"
#include "platform/message_box.h"
#include "platform/paint_box.h"
#include "render/render_pass.h"
#include "render/source_raster.h"

using namespace platform;

// Save As, Copy, the Help menu, both group boxes, the font button and the
// text box, in this order.
void TMainForm::set_locked_set_enabled(bool enabled) {
  SaveAsItm->setEnabled(enabled);
  ClipItm->setEnabled(enabled);
  HelpMenu->menuAction()->setEnabled(enabled);
  FontFillingGroupBox->setEnabled(enabled);
  ShadowsGroupBox->setEnabled(enabled);
  FontButton->setEnabled(enabled);
  TextEdit->setEnabled(enabled);
}

void TMainForm::RenderBitBtnClick() {
  const bool was = rendering;
  if (was) {
    RenderBitBtn->set_kind(bkYes);
    RenderBitBtn->setText(QStringLiteral("&Render"));
  } else {
    RenderBitBtn->set_kind(bkNo);
    RenderBitBtn->setText(QStringLiteral("&Stop"));
  }
  RenderBitBtn->set_default(false);
  set_locked_set_enabled(was);
  rendering = !was;
  if (rendering) TargetTimer->set_enabled(true);
}

void TMainForm::TimerTimer() {
  TextTargetPaintBox->invalidate();
  TargetTimer->set_enabled(false);
  if (closing) close();
}

void TMainForm::stop_rendering() {
  if (!text_comparer) return;
  text_comparer->first = true;
  if (!rendering) return;
  rendering = false;
  RenderBitBtn->set_kind(bkYes);
  RenderBitBtn->setText(QStringLiteral("&Render"));
  RenderBitBtn->set_default(false);
  set_locked_set_enabled(true);
}

void TMainForm::PaintBoxPaint(t_paint_box& sender) {
  if (&sender == TextSourcePaintBox) {
    // A repaint draws the text afresh and so erases any depth cache in it.
    if (text_comparer) text_comparer->first = true;
    if (!render::paint_source_raster(sender.canvas(), TextEdit->text(), params.font) && !too_big_box_open_) {
      // One box at a time: paints that arrive while it is open show no more.
      too_big_box_open_ = true;
      struct closed_t {
        bool& flag;
        ~closed_t() { flag = false; }
      } closed{too_big_box_open_};
      show_message(QString::fromLatin1(render::text_too_big_message), this);
    }
    return;
  }
  render::paint_output_background(sender.canvas(), params.background_color);
  if (!rendering || !text_comparer) return;
  auto* app = t_application::instance();
  render::t_render_context ctx{
      params,
      TextSourcePaintBox->canvas(),
      sender.canvas(),
      InsidePaintBox->canvas(),
      OutSidePaintBox->canvas(),
      *text_comparer,
      *dist_data,
      text_bounds,
      rendering,
      [app] {
        if (app) app->process_messages();
      },
      [this] { stop_rendering(); },
      [this] { RenderBitBtnClick(); },
      &fast_depth,
  };
  try {
    render::render_effect(text_comparer->get_first(), ctx);
  } catch (const std::exception& e) {
    // Reported once; the render is turned off rather than started again on
    // every paint.
    t_application::handle_exception(e.what());
    stop_rendering();
  }
}
