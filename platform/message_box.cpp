/*
 * Runs a modal message box for each call and returns once the user has closed it; all three public
 * functions go through run_box, and only the question looks at which button ended it.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/application.h"

namespace platform {

namespace {

QWidget* owner(QWidget* parent) { return parent ? parent : QApplication::activeWindow(); }

int run_box(QMessageBox::Icon icon, const QString& text, QWidget* parent,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton deflt) {
  QMessageBox box(icon, application_title(), text, buttons, owner(parent));
  box.setDefaultButton(deflt);
  // With a No button, Escape or closing the window answers No, so ask_yes_no returns false unless
  // Yes was really chosen.
  box.setEscapeButton(buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok);
  return box.exec();
}

}  // namespace

void show_message(const QString& text, QWidget* parent) {
  run_box(QMessageBox::NoIcon, text, parent, QMessageBox::Ok, QMessageBox::Ok);
}

void show_error(const QString& text, QWidget* parent) {
  run_box(QMessageBox::Critical, text, parent, QMessageBox::Ok, QMessageBox::Ok);
}

bool ask_yes_no(const QString& text, QWidget* parent) {
  return run_box(QMessageBox::Question, text, parent, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace platform
