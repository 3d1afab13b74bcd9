// Help > About and Help > Index on the real window: the About dialog's layout
// and keys, the help viewer window, and what both do during a render.
#include <QGroupBox>
#include <QTextBrowser>

#include "app/about_form.h"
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

class HelpAboutTest : public WindowTest {
 protected:
  void install_help_file() {
    ASSERT_TRUE(QFile::exists(built_help_file())) << built_help_file().toStdString();
    ASSERT_TRUE(QFile::copy(built_help_file(), path("Titlora.hlp")));
  }

  // Opens About, runs look on the dialog, presses key in it and returns the
  // dialog's result (-1 when it did not close).
  int about_closed_by(Qt::Key key, std::function<void(TAboutForm&)> look = {}) {
    int result = -1;
    on_next_dialog([&](QWidget* w) {
      auto* about = qobject_cast<TAboutForm*>(w);
      ASSERT_NE(about, nullptr);
      QObject::connect(about, &QDialog::finished, [&result](int r) { result = r; });
      // The offscreen platform activates no window by itself.
      about->activateWindow();
      EXPECT_TRUE(QTest::qWaitFor([about] { return about->isActiveWindow(); }, 1000));
      if (look) look(*about);
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : about;
      QTest::keyClick(target, key);
      // A key that does not close it must not leave the test hanging.
      QTimer::singleShot(2000, about, [about] { about->done(-1); });
    });
    form().AboutItmClick();
    return result;
  }
};

}  // namespace

TEST_F(HelpAboutTest, AboutIsModalWithTheDesignedLayout) {
  show();
  const int result = about_closed_by(Qt::Key_Escape, [](TAboutForm& a) {
    EXPECT_TRUE(a.isModal());
    EXPECT_EQ(a.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(a.size(), QSize(252, 275));
    EXPECT_FALSE(a.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(a.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(a.font().pixelSize(), 11);
    EXPECT_EQ(a.MainGroupBox->geometry(), QRect(0, 0, 251, 219));
    EXPECT_EQ(a.ProductLabel->text(), QStringLiteral("Titlora"));
    EXPECT_EQ(a.ProductLabel->geometry(), QRect(45, 10, 157, 45));
    EXPECT_EQ(a.ProductLabel->parentWidget(), a.MainGroupBox);
    EXPECT_TRUE(a.ProductLabel->font().bold() && a.ProductLabel->font().italic());
    EXPECT_EQ(a.ProductLabel->font().pixelSize(), 35);
    EXPECT_TRUE(a.ProductLabel->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(a.VersionLabel->text(), QStringLiteral("V e r s i o n  1 . 0 1"));
    EXPECT_EQ(a.VersionLabel->geometry(), QRect(56, 42, 117, 16));
    EXPECT_EQ(a.VersionLabel->font().pixelSize(), 13);
    EXPECT_EQ(a.OKBitBtn->text(), QStringLiteral("&OK"));
    EXPECT_EQ(a.OKBitBtn->geometry(), QRect(0, 224, 57, 49));
    EXPECT_EQ(a.OKBitBtn->font().pixelSize(), 12);
    EXPECT_FALSE(a.OKBitBtn->icon().isNull());
    EXPECT_TRUE(a.OKBitBtn->is_default());
    EXPECT_TRUE(a.OKBitBtn->cancel());
    EXPECT_EQ(QApplication::focusWidget(), a.OKBitBtn);
    EXPECT_EQ(a.IconBevel->geometry(), QRect(192, 224, 57, 49));
    EXPECT_EQ(a.IconBevel->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(a.AboutIcon->geometry(), QRect(206, 234, 30, 30));
    EXPECT_TRUE(a.AboutIcon->hasScaledContents());
    EXPECT_EQ(a.AboutIcon->pixmap().size(), QSize(32, 32));
    // Centred on the screen, not over the main window.
    const QRect screen = a.screen()->availableGeometry();
    EXPECT_NEAR(a.geometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(a.geometry().center().y(), screen.center().y(), 2);
  });
  EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(HelpAboutTest, EnterAndEscCloseAboutWithOkAndEachUseHasItsOwnDialog) {
  show();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    EXPECT_EQ(about_closed_by(key), QDialog::Accepted) << key;
    settle();
    EXPECT_TRUE(form().findChildren<TAboutForm*>().isEmpty()) << "the dialog is freed after use";
  }
}

TEST_F(HelpAboutTest, AboutAndIndexDoNothingDuringARender) {
  show();
  install_help_file();
  form().rendering = true;
  bool opened = false;
  on_next_dialog([&opened](QWidget* w) {
    opened = true;
    w->close();
  });
  form().AboutItmClick();
  form().IndexItmClick();
  settle(50);
  form().rendering = false;
  EXPECT_FALSE(opened);
  EXPECT_TRUE(help_windows(form()).isEmpty());
}

TEST_F(HelpAboutTest, IndexWithoutAHelpFileSaysSo) {
  show();
  QString text;
  answer_next_box(&text);
  form().IndexItmClick();
  EXPECT_EQ(text, QStringLiteral("Unable to open Help file)"));
  EXPECT_TRUE(help_windows(form()).isEmpty());
}

TEST_F(HelpAboutTest, IndexShowsTheHelpFileInOneViewerWindow) {
  show();
  install_help_file();
  form().IndexItmClick();
  settle();
  QList<QWidget*> viewers = help_windows(form());
  ASSERT_EQ(viewers.size(), 1);
  QWidget* viewer = viewers.front();
  EXPECT_TRUE(viewer->isWindow());
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->windowTitle(), platform::application_title() + QStringLiteral(" Help"));
  auto* browser = viewer->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  const QString text = browser->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("titlora.ini"))) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Copy To Clipboard")));

  // Asked again after the user closed it: the same window comes back.
  viewer->close();
  form().IndexItmClick();
  settle();
  EXPECT_EQ(help_windows(form()), QList<QWidget*>{viewer});
  EXPECT_TRUE(viewer->isVisible());
}

// Files the viewer refuses, whatever their name says.
TEST_F(HelpAboutTest, ViewerRefusesWhatIsNotAReadableHelpDocument) {
  show();
  const auto write = [this](const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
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
  for (const auto& c : cases) EXPECT_FALSE(platform::show_help_contents(c.file, &form())) << c.what;
  EXPECT_TRUE(help_windows(form()).isEmpty());

  // A document in the character set it names opens the viewer; a bad one
  // later leaves it as it was.
  ASSERT_TRUE(platform::show_help_contents(
      write("good.hlp", "<html><head><meta charset=\"iso-8859-1\"></head><body>Good caf\xe9</body></html>"),
      &form()));
  EXPECT_FALSE(platform::show_help_contents(path("plain.hlp"), &form()));
  ASSERT_EQ(help_windows(form()).size(), 1);
  EXPECT_EQ(help_windows(form()).front()->findChild<QTextBrowser*>()->toPlainText(), QString::fromUtf8("Good caf\u00e9"));
}
