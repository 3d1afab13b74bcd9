/*
 * Builds one fill row inside a group box and hands its widgets out to whoever wires them up. The
 * parts and the row itself are Qt children of the group, which deletes them. Each part is placed
 * once at construction; later width changes of the group reach only the swatch.
 */
#include "app/effect_row.h"

#include <QFrame>
#include <QLabel>

#include "platform/controls.h"
#include "platform/paint_box.h"

using namespace platform;

effect_row::effect_row(QWidget* group, const QString& name, const QString& caption, const QFont& caption_font,
                       radio_state& plain, radio_state& bitmap, const places& at,
                       const std::function<void(QWidget*, const QRect&)>& place)
    : QObject(group) {
  auto* label = new QLabel(caption, group);
  label->setFont(caption_font);
  place(label, at.caption);
  // The panel groups the two buttons, so that they exclude each other alone.
  auto* panel = new QFrame(group);
  place(panel, at.panel);
  plain_ = new radio_button(QStringLiteral("Plain"), plain, panel);
  place(plain_, at.plain);
  bitmap_ = new radio_button(QStringLiteral("Bitmap"), bitmap, panel);
  place(bitmap_, at.bitmap);
  select_ = new push_button(QStringLiteral("Select..."), group);
  place(select_, at.select);
  swatch_ = new paint_box(group);
  place(swatch_, at.swatch);
  plain_->setObjectName(name + QStringLiteral("_plain_button"));
  bitmap_->setObjectName(name + QStringLiteral("_bmp_button"));
  select_->setObjectName(name + QStringLiteral("_select_button"));
  swatch_->setObjectName(name + QStringLiteral("_swatch"));
}

void effect_row::stretch_swatch(int group_width) {
  // Both group_width and x() are already screen pixels: a 300 wide group with the swatch at 200
  // gives it 93.
  swatch_->resize(group_width - swatch_->x() - 7, swatch_->height());
}
