// A main window shown offscreen in a directory of its own, with helpers to
// drive it as a user would and to answer the dialogs it opens.
#pragma once

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "platform/application.h"

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    platform::set_program_directory(dir_.path() + '/');
  }
  void TearDown() override {
    // An answer that found no dialog must not answer the next test's.
    qDeleteAll(pending_answers()->findChildren<QTimer*>());
    if (form_) {
      form_->closing = true;  // no settings written by the fixture's own close
      form_->on_close = [] { return true; };
      form_.reset();
    }
    platform::set_program_directory(QString());
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  void write_settings(const QByteArray& text) {
    QFile f(path("titlora.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QByteArray read_settings() const {
    QFile f(path("titlora.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Creates and shows the window, and lets its first paints run.
  TMainForm& show() {
    form_ = std::make_unique<TMainForm>();
    form_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    settle();
    return *form_;
  }

  TMainForm& form() { return *form_; }

  static void settle(int ms = 20) { QTest::qWait(ms); }

 public:
  // The answers still waiting for their dialog.
  static QObject* pending_answers() {
    static QObject* holder = new QObject(qApp);
    return holder;
  }

  // Runs answer on the next modal dialog, from the dialog's own loop.
  static void on_next_dialog(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer(pending_answers());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, tries = 0]() mutable {
      QWidget* w = QApplication::activeModalWidget();
      if (!w && ++tries < 400) return;
      poll->stop();
      poll->deleteLater();
      if (w) answer(w);
    });
    poll->start();
  }

  // The text of the next message box, which is then closed with button.
  static void answer_next_box(QString* text, QMessageBox::StandardButton button = QMessageBox::Ok) {
    on_next_dialog([text, button](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      if (text) *text = box->text();
      box->button(button)->click();
    });
  }

  std::unique_ptr<TMainForm> form_;

 protected:
  QTemporaryDir dir_;
};
