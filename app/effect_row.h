// A row of the Areas group that fills an area of the letters: its caption,
// the Plain and Bitmap radio buttons in a panel of their own, the Select...
// button and the fill's swatch. The inside and the outside rows are two of
// these, at the places the layout gives them.
#pragma once

#include <functional>

#include <QObject>
#include <QRect>
#include <QString>

class QFont;
class QWidget;

namespace platform {
class paint_box;
class push_button;
class radio_button;
class radio_state;
}  // namespace platform

class effect_row : public QObject {
  Q_OBJECT
 public:
  // Where the parts stand, at 96 pixels per inch: the caption, the panel
  // and the button and swatch in the group box, the radio buttons in the
  // panel.
  struct places {
    QRect caption, panel, plain, bitmap, select, swatch;
  };
  // Makes the row in group; name ("inside") starts the parts' object
  // names ("inside_plain_button", "inside_swatch"); place puts a widget at
  // a designed rectangle, scaled to the screen.
  effect_row(QWidget* group, const QString& name, const QString& caption, const QFont& caption_font,
             platform::radio_state& plain, platform::radio_state& bitmap, const places& at,
             const std::function<void(QWidget*, const QRect&)>& place);

  platform::radio_button* plain_button() const { return plain_; }
  platform::radio_button* bitmap_button() const { return bitmap_; }
  platform::push_button* select_button() const { return select_; }
  platform::paint_box* swatch() const { return swatch_; }

  // The swatch as wide as the group box allows, 7 pixels from its right.
  void stretch_swatch(int group_width);

 private:
  platform::radio_button* plain_;
  platform::radio_button* bitmap_;
  platform::push_button* select_;
  platform::paint_box* swatch_;
};
