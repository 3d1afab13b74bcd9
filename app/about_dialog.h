// The About dialog: the product name, its version and the program's icon,
// and one OK button that Enter and Esc press too; it always ends with the OK
// result. A new dialog is made for every showing, centred on the screen.
#pragma once

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;

namespace platform {
class glyph_button;
}

class about_dialog : public QDialog {
  Q_OBJECT
 public:
  explicit about_dialog(QWidget* owner);

 private:
  QGroupBox* main_box_;
  QLabel* product_label_;
  QLabel* version_label_;
  platform::glyph_button* ok_button_;
  QFrame* icon_bevel_;
  QLabel* icon_label_;
};
