// A main window shown offscreen in a directory of its own, with helpers to
// find its components by name, to drive it as a user would, to wait for
// what it does, and to answer the dialogs it opens.
//
// Nothing here waits for a length of time: every wait is for a condition,
// with a timeout generous enough for a busy two-core machine, and a dialog
// is answered as soon as it is shown.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/paint_box.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class window_test : public ::testing::Test {
 public:
  // How long a wait for the window may take before the test gives up.
  static constexpr int patience_ms = 60000;

  // Serves the event loop until done() holds; false when it never did.
  static bool wait_until(const std::function<bool()>& done, int timeout_ms = patience_ms) {
    return done() || QTest::qWaitFor(done, timeout_ms);
  }

  // --- Dialogs.

  // Runs answer on the next modal dialog that is shown, from the dialog's
  // own loop; skip, when given, is a dialog already answered that may still
  // be on the screen. An answer that finds no dialog waits until the end of
  // the test and is then dropped.
  static void on_next_dialog(std::function<void(QWidget*)> answer, QWidget* skip = nullptr) {
    auto* poll = new QTimer(pending_answers());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, skipped = QPointer<QWidget>(skip)] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || !w->isVisible() || w == skipped) return;
      poll->stop();
      poll->deleteLater();
      answer(w);
    });
    poll->start();
  }

  // The text of the next message box, which is then closed with button.
  static void answer_next_box(QString* text, QMessageBox::StandardButton button = QMessageBox::Ok,
                              std::function<void()> then = {}) {
    on_next_dialog([text, button, then](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr) << w->metaObject()->className();
      if (text) *text = box->text();
      if (then) then();
      ASSERT_NE(box->button(button), nullptr);
      box->button(button)->click();
    });
  }

  // Answers still waiting for their dialog are dropped.
  static void drop_pending_answers() { qDeleteAll(pending_answers()->findChildren<QTimer*>()); }

 protected:
  void SetUp() override {
    use_own_home();
    ASSERT_TRUE(dir_.isValid());
    platform::set_program_directory(dir_.path() + '/');
  }

  void TearDown() override {
    // An answer that found no dialog must not answer the next test's.
    drop_pending_answers();
    close_window_quietly();
    platform::set_program_directory(QString());
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  void write_settings(const QByteArray& text) { write_file(path("titlora.ini"), text); }
  QByteArray read_settings() const {
    QFile f(path("titlora.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void write_file(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    f.write(bytes);
  }

  // Creates and shows a new window (in place of any shown before), and lets
  // its first paints run.
  main_window& show() {
    close_window_quietly();
    window_ = std::make_unique<main_window>();
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), patience_ms));
    settle();
    return *window_;
  }

  main_window& window() { return *window_; }

  // Lets the paints asked for so far run.
  void settle() {
    EXPECT_TRUE(wait_until([this] {
      return !source_strip()->paint_pending() && !source_strip()->painting() && !output_strip()->paint_pending() &&
             !output_strip()->painting();
    }));
  }

  // Makes the window the active one, as a click on it would.
  bool activate() {
    window_->activateWindow();
    return QTest::qWaitForWindowActive(window_.get(), patience_ms);
  }

  // --- The components, by the names the window gives them.

  template <class T = QWidget>
  T* child(const char* name) const {
    T* found = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "the window has no " << name;
    return found;
  }
  platform::glyph_button* render_button() const { return child<platform::glyph_button>("render_button"); }
  platform::line_edit* text_edit() const { return child<platform::line_edit>("text_edit"); }
  platform::paint_box* source_strip() const { return child<platform::paint_box>("source_strip"); }
  platform::paint_box* output_strip() const { return child<platform::paint_box>("output_strip"); }
  platform::interval_timer* render_timer() const { return child<platform::interval_timer>("render_timer"); }
  QAction* action(const char* name) const { return child<QAction>(name); }
  QString label_text(const char* name) const { return child<QLabel>(name)->text(); }

  // --- Rendering.

  // No render armed, running or waiting to paint.
  // Typing's pause before a live render counts as work still to come.
  bool idle() const {
    const auto* typing = window_->findChild<QTimer*>(QStringLiteral("typing_timer"));
    return !window_->rendering() && !render_timer()->enabled() && !output_strip()->painting() &&
           !output_strip()->paint_pending() && !(typing && typing->isActive());
  }
  bool wait_idle() { return wait_until([this] { return idle(); }); }

  // Presses Render and waits until the render has ended; false when the
  // window did not come back.
  bool render_and_wait() {
    render_button()->click();
    return wait_idle();
  }
  // The same, giving the picture the output strip then shows.
  QImage render_picture() {
    EXPECT_TRUE(render_and_wait());
    return output_strip()->surface().image().copy();
  }

  // Runs act once, from the event loop that a render pass serves: the next
  // paint of the output strip that starts a pass posts it first. act is
  // told whether it did run inside the pass.
  void during_pass(std::function<void()> act) {
    platform::paint_box* strip = output_strip();
    auto original = strip->on_paint;
    auto posted = std::make_shared<bool>(false);
    strip->on_paint = [this, strip, original, act, posted](platform::paint_box& b) {
      if (window_->rendering() && !*posted) {
        *posted = true;
        QTimer::singleShot(0, window_.get(), [strip, act] {
          ran_inside_pass_ = strip->painting();
          act();
        });
      }
      original(b);
    };
  }
  // Whether the last act of during_pass ran while the pass was running.
  static inline bool ran_inside_pass_ = false;

  // --- Save As.

  // Save As to name, as the user does it: File > Save As, the kind of file
  // chosen (when filter is given), the name typed in the dialog and
  // accepted, a question about replacing a file answered Yes. Gives the
  // text of the message box that followed, if any.
  QString save_as(const QString& name, const QString& filter = QString()) {
    QString shown;
    on_next_dialog([&shown, name, filter](QWidget* w) {
      auto* dlg = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
      // selectFile leaves the name box alone once it has the focus, which
      // the dialog gives it when it becomes active: that is waited for, and
      // the focus taken from the box while the name is chosen.
      QTRY_VERIFY(dlg->isActiveWindow());
      if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
      if (!filter.isEmpty()) {
        ASSERT_TRUE(dlg->nameFilters().contains(filter)) << filter.toStdString();
        dlg->selectNameFilter(filter);
        ASSERT_EQ(dlg->selectedNameFilter(), filter);
      }
      dlg->selectFile(name);
      answer_boxes_after(dlg, &shown);
      static_cast<QDialog*>(dlg)->accept();
      if (dlg->isVisible()) {
        ADD_FAILURE() << "the dialog did not take " << name.toStdString();
        static_cast<QDialog*>(dlg)->reject();
      }
    });
    action("save_as_action")->trigger();
    drop_pending_answers();
    return shown;
  }

  std::unique_ptr<main_window> window_;
  QTemporaryDir dir_;

 private:
  // The user's home and configuration, for the whole test program: folders
  // of its own. Save As first opens in the user's home, whatever it holds,
  // and Qt keeps the file dialogs' history in the configuration folder; the
  // tests read and write neither of the real user's.
  static void use_own_home() {
    static QTemporaryDir home;
    static const bool set = [] {
      EXPECT_TRUE(home.isValid());
      qputenv("HOME", QFile::encodeName(home.path()));
      qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
      return true;
    }();
    (void)set;
  }

  static QObject* pending_answers() {
    static QObject* holder = new QObject(qApp);
    return holder;
  }

  // Every message box after the dialog: a question is answered Yes, and
  // any other box has its text kept and is closed.
  static void answer_boxes_after(QWidget* dialog, QString* shown) {
    on_next_dialog(
        [dialog = QPointer<QWidget>(dialog), shown](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          ASSERT_NE(box, nullptr) << w->metaObject()->className();
          answer_boxes_after(dialog, shown);
          if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
            yes->click();
            return;
          }
          *shown = box->text();
          box->button(QMessageBox::Ok)->click();
        },
        dialog);
  }

  // The fixture's own end of the window: a render stopped and returned, and
  // no settings written.
  void close_window_quietly() {
    if (!window_) return;
    if (window_->rendering() && render_button()->isEnabled()) render_button()->click();
    EXPECT_TRUE(wait_until([this] { return !output_strip()->painting(); }));
    window_->on_close_query = nullptr;
    window_->on_close = [] { return true; };
    window_.reset();
  }
};
