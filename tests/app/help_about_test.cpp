// Help > About and Help > Index on the real window: the About dialog and its
// keys, the help viewer window, and what both do during a render.
#include <QGroupBox>
#include <QScreen>
#include <QTextBrowser>

#include "app/about_dialog.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/help_viewer.h"
#include "window_fixture.h"

namespace {

// The help file as the build puts it beside the test program.
QString built_help_file() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Titlora.hlp"); }

QList<QWidget*> help_windows(QWidget& owner) {
  QList<QWidget*> found;
  for (QWidget* w : owner.findChildren<QWidget*>(QStringLiteral("HelpWindow"), Qt::FindDirectChildrenOnly))
    found << w;
  return found;
}

class help_about_test : public window_test {
 protected:
  void install_help_file() {
    ASSERT_TRUE(QFile::exists(built_help_file())) << built_help_file().toStdString();
    ASSERT_TRUE(QFile::copy(built_help_file(), path("Titlora.hlp")));
  }

  // Opens About, runs look on the dialog, presses key in it and returns the
  // dialog's result (-1 when the key did not close it).
  int about_closed_by(Qt::Key key, std::function<void(about_dialog&)> look = {}) {
    int result = -2;
    on_next_dialog([&](QWidget* w) {
      auto* about = qobject_cast<about_dialog*>(w);
      ASSERT_NE(about, nullptr) << w->metaObject()->className();
      QObject::connect(about, &QDialog::finished, [&result](int r) { result = r; });
      // The offscreen platform activates no window by itself.
      about->activateWindow();
      EXPECT_TRUE(wait_until([about] { return about->isActiveWindow(); }));
      if (look) look(*about);
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : about;
      QTest::keyClick(target, key);
      // Enter presses the button as a click does, shown pressed first; a key
      // that does not close the dialog must not leave the test hanging.
      if (!wait_until([about] { return !about->isVisible(); })) about->done(-1);
    });
    action("about_action")->trigger();
    return result;
  }
};

// The version as the About box spells it: "1.01" gives "1 . 0 1".
QString spaced(const QString& s) {
  QStringList letters;
  for (QChar c : s) letters << QString(c);
  return letters.join(u' ');
}

}  // namespace

TEST_F(help_about_test, AboutIsModalCentredOnTheScreenAndShowsTheProjectVersion) {
  show();
  const int result = about_closed_by(Qt::Key_Escape, [](about_dialog& a) {
    EXPECT_TRUE(a.isModal());
    EXPECT_EQ(a.windowTitle(), QStringLiteral("About"));
    EXPECT_FALSE(a.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(a.findChild<QLabel*>("product_label")->text(), QStringLiteral("Titlora"));
    EXPECT_EQ(a.findChild<QLabel*>("version_label")->text(), QStringLiteral("V e r s i o n  ") + spaced(QStringLiteral(TITLORA_VERSION)));
    EXPECT_EQ(a.findChild<platform::glyph_button*>("ok_button")->text(), QStringLiteral("&OK"));
    EXPECT_FALSE(a.findChild<platform::glyph_button*>("ok_button")->icon().isNull());
    EXPECT_TRUE(a.findChild<platform::glyph_button*>("ok_button")->is_default());
    EXPECT_TRUE(a.findChild<platform::glyph_button*>("ok_button")->cancel());
    EXPECT_EQ(QApplication::focusWidget(), a.findChild<platform::glyph_button*>("ok_button"));
    EXPECT_FALSE(a.findChild<QLabel*>("icon_label")->pixmap().isNull());
    // Centred on the screen, not over the main window.
    const QRect screen = a.screen()->availableGeometry();
    EXPECT_NEAR(a.geometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(a.geometry().center().y(), screen.center().y(), 2);
  });
  EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(help_about_test, EnterAndEscCloseAboutWithOkAndEachUseHasItsOwnDialog) {
  show();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    EXPECT_EQ(about_closed_by(key), QDialog::Accepted) << key;
    // The dialog is freed once control is back in the event loop.
    EXPECT_TRUE(wait_until([this] { return window().findChildren<about_dialog*>().isEmpty(); }));
  }
}

TEST_F(help_about_test, AboutAndIndexDoNothingDuringARender) {
  show();
  install_help_file();
  bool opened = false;
  on_next_dialog([&opened](QWidget* w) {
    opened = true;
    w->close();
  });
  render_button()->click();
  ASSERT_TRUE(window().rendering());
  action("about_action")->trigger();
  action("index_action")->trigger();
  EXPECT_FALSE(opened);
  EXPECT_TRUE(help_windows(window()).isEmpty());
  render_button()->click();
  ASSERT_TRUE(wait_idle());
  EXPECT_FALSE(opened);
  EXPECT_TRUE(help_windows(window()).isEmpty());
}

TEST_F(help_about_test, IndexWithoutAHelpFileNamesThePathItLookedFor) {
  show();
  QString text;
  answer_next_box(&text);
  action("index_action")->trigger();
  EXPECT_EQ(text, QStringLiteral("Unable to open help file %1.").arg(QDir::toNativeSeparators(path("Titlora.hlp"))));
  EXPECT_TRUE(help_windows(window()).isEmpty());
}

TEST_F(help_about_test, IndexShowsTheHelpFileInOneViewerWindow) {
  show();
  install_help_file();
  action("index_action")->trigger();
  QList<QWidget*> viewers = help_windows(window());
  ASSERT_EQ(viewers.size(), 1);
  QWidget* viewer = viewers.front();
  EXPECT_TRUE(viewer->isWindow());
  EXPECT_TRUE(wait_until([viewer] { return viewer->isVisible(); }));
  EXPECT_EQ(viewer->windowTitle(), platform::application_title() + QStringLiteral(" Help"));
  auto* browser = viewer->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  const QString text = browser->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("titlora.ini"))) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Copy To Clipboard")));

  // Asked again after the user closed it: the same window comes back.
  viewer->close();
  action("index_action")->trigger();
  EXPECT_EQ(help_windows(window()), QList<QWidget*>{viewer});
  EXPECT_TRUE(wait_until([viewer] { return viewer->isVisible(); }));
}

// F1, the desktop's key for help, opens the viewer as Ctrl+I does, also
// from the Style dialog.
TEST_F(help_about_test, F1OpensTheHelp) {
  show();
  install_help_file();
  ASSERT_TRUE(activate());
  QTest::keyClick(&window(), Qt::Key_F1);
  QList<QWidget*> viewers = help_windows(window());
  ASSERT_EQ(viewers.size(), 1);
  EXPECT_TRUE(wait_until([&] { return viewers.front()->isVisible(); }));
  EXPECT_TRUE(action("index_action")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_I)));
}

// Files the viewer refuses, whatever their name says.
TEST_F(help_about_test, ViewerRefusesWhatIsNotAReadableHelpDocument) {
  show();
  const auto write = [this](const QString& name, const QByteArray& bytes) {
    write_file(path(name), bytes);
    return path(name);
  };
  QDir(path("")).mkdir(QStringLiteral("folder.hlp"));
  const struct {
    const char* what;
    QString file;
  } cases[] = {
      {"missing", path("none.hlp")},
      {"a directory", path("folder.hlp")},
      {"empty", write("empty.hlp", "")},
      {"plain text", write("plain.hlp", "Titlora help, but not HTML.\n")},
      {"binary", write("binary.hlp", QByteArray("<html>\0\x01\x02", 9))},
      {"not UTF-8, naming no character set", write("latin1.hlp", "<html><body>caf\xe9</body></html>")},
      {"too large", write("huge.hlp", "<html>" + QByteArray(5 * 1024 * 1024, 'x'))},
  };
  for (const auto& c : cases) EXPECT_FALSE(platform::show_help_contents(c.file, &window())) << c.what;
  EXPECT_TRUE(help_windows(window()).isEmpty());

  // A document in the character set it names opens the viewer; a bad one
  // later leaves it as it was.
  ASSERT_TRUE(platform::show_help_contents(
      write("good.hlp", "<html><head><meta charset=\"iso-8859-1\"></head><body>Good caf\xe9</body></html>"),
      &window()));
  EXPECT_FALSE(platform::show_help_contents(path("plain.hlp"), &window()));
  ASSERT_EQ(help_windows(window()).size(), 1);
  EXPECT_EQ(help_windows(window()).front()->findChild<QTextBrowser*>()->toPlainText(), QString::fromUtf8("Good caf\u00e9"));
}
