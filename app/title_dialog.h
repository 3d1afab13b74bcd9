// The title editor: the title's lines in a multi-line box, taken by OK (or
// Ctrl+Enter) and left as they were by Cancel (or Esc). Enter in the box
// starts a new line.
//
// The one-line text box of the window shows a title of several lines with
// each line break as "⏎" (title_for_box), and reads each "⏎" typed or kept
// in it back as a line break (title_from_box).
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// The title as the one-line text box shows it, and back.
QString title_for_box(const QString& title);
QString title_from_box(const QString& shown);

class title_dialog : public QDialog {
  Q_OBJECT
 public:
  title_dialog(const QString& title, QWidget* parent);

  // The lines as the box holds them, joined by "\n".
  QString title() const;

 private:
  QPlainTextEdit* lines_;
};
