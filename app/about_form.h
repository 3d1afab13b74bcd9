// The About dialog: the product name, its version and the program's icon,
// and one OK button that Enter and Esc press too; it always ends with the OK
// result. A new dialog is made for every showing, centred on the screen.
#pragma once

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;

namespace platform {
class t_bit_btn;
}

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutForm(QWidget* owner);

  QGroupBox* MainGroupBox;
  QLabel* ProductLabel;
  QLabel* VersionLabel;
  platform::t_bit_btn* OKBitBtn;
  QFrame* IconBevel;
  QLabel* AboutIcon;
};
