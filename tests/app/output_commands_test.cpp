// Save As, Copy To Clipboard and the window's keys, on the real window.
#include <QClipboard>
#include <QImageReader>
#include <QStandardPaths>

#include "test_files.h"
#include "window_fixture.h"

namespace {

// Sets an environment variable for as long as it lives.
class env_override {
 public:
  env_override(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~env_override() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  env_override(const env_override&) = delete;
  env_override& operator=(const env_override&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// What the next Save As dialog offers; it is then cancelled.
struct save_offer {
  QString file;  // the folder and name offered
  QStringList filters;
  QString filter;  // the one selected
};

class output_commands_test : public window_test {
 protected:
  main_window& show_default() {
    write_settings("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n");
    return show();
  }

  save_offer next_save_offer() {
    save_offer offer;
    on_next_dialog([&offer](QWidget* w) {
      auto* dlg = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
      EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Save Picture As"));
      offer = {dlg->selectedFiles().value(0), dlg->nameFilters(), dlg->selectedNameFilter()};
      static_cast<QDialog*>(dlg)->reject();
    });
    action("save_as_action")->trigger();
    drop_pending_answers();
    return offer;
  }

  // The pixels of the output strip, as a picture file holds them.
  QImage strip_picture() { return output_strip()->surface().image().convertToFormat(QImage::Format_RGB32); }
};

}  // namespace

// The whole strip, in the kind the name asks for: no white line on the
// right or at the bottom.
TEST_F(output_commands_test, SaveAsWritesTheWholeStripInTheKindItsNameAsks) {
  show_default();
  ASSERT_TRUE(render_and_wait());
  const QImage strip = strip_picture();
  const struct {
    const char* typed;
    const char* written;
    QByteArray format, magic;
  } cases[] = {
      {"title.png", "title.png", "png", "\x89PNG"},
      {"title.bmp", "title.bmp", "bmp", "BM"},
      {"plain", "plain.bmp", "bmp", "BM"},  // neither extension: ".bmp" is added
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(save_as(path(c.typed)), QString());
    EXPECT_TRUE(test_files::contents(path(c.written)).startsWith(c.magic));
    QImageReader reader(path(c.written));
    EXPECT_EQ(reader.format(), c.format);
    const QImage saved = reader.read();
    ASSERT_FALSE(saved.isNull()) << reader.errorString().toStdString();
    EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB32) == strip);
  }
  EXPECT_FALSE(QFile::exists(path("plain")));
  // A bitmap holds 24 bits a pixel.
  EXPECT_EQ(static_cast<int>(test_files::contents(path("title.bmp"))[28]), 24);
}

// Save As keeps a folder and a name of its own: the user's pictures and
// "title.bmp" the first time, then where it last saved; never the folder
// or the name of a fill bitmap.
TEST_F(output_commands_test, SaveAsOffersThePicturesFolderThenItsOwnLastChoice) {
  const QString home = path("home");
  ASSERT_TRUE(QDir().mkpath(home + "/Pictures"));
  env_override home_env("HOME", QFile::encodeName(home));
  env_override config_env("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
  ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), home + "/Pictures");

  QImage tile(4, 4, QImage::Format_RGB32);
  tile.fill(Qt::blue);
  ASSERT_TRUE(tile.save(path("fill.bmp"), "BMP"));
  write_settings("[Fill Params]\nInside Plain Colr=0\n");
  show();
  // A fill bitmap chosen first.
  on_next_dialog([this](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
    dlg->selectFile(path("fill.bmp"));
    static_cast<QDialog*>(dlg)->accept();
  });
  child<QAbstractButton>("inside_select_button")->click();
  ASSERT_EQ(window().model().inside_bitmap, path("fill.bmp"));

  save_offer offer = next_save_offer();
  EXPECT_EQ(offer.file, home + "/Pictures/title.bmp");
  EXPECT_EQ(offer.filters, (QStringList{QStringLiteral("Windows .bmp files (*.bmp)"), QStringLiteral("PNG image (*.png)"),
                                         QStringLiteral("PNG image, transparent background (*.png)")}));
  EXPECT_EQ(offer.filter, QStringLiteral("Windows .bmp files (*.bmp)"));

  // Cancelled, it writes nothing and offers the same again; after a save,
  // what was saved.
  EXPECT_EQ(next_save_offer().file, home + "/Pictures/title.bmp");
  EXPECT_TRUE(QDir(home + "/Pictures").isEmpty());
  ASSERT_TRUE(QDir().mkpath(path("out")));
  EXPECT_EQ(save_as(path("out/kept.png")), QString());
  offer = next_save_offer();
  EXPECT_EQ(offer.file, path("out/kept.png"));
  EXPECT_EQ(offer.filter, QStringLiteral("PNG image (*.png)"));
  // The transparent kind, once chosen, is offered again.
  EXPECT_EQ(save_as(path("out/clear"), QStringLiteral("PNG image, transparent background (*.png)")), QString());
  offer = next_save_offer();
  EXPECT_EQ(offer.file, path("out/clear.png"));
  EXPECT_EQ(offer.filter, QStringLiteral("PNG image, transparent background (*.png)"));
  EXPECT_TRUE(QImage(path("fill.bmp")) == tile);
}

TEST_F(output_commands_test, SaveAsFirstOffersThePicturesFolderTheDesktopNamesElseHome) {
  const QString home = path("home");
  ASSERT_TRUE(QDir().mkpath(home + "/.config"));
  ASSERT_TRUE(QDir().mkpath(home + "/Bilder"));
  env_override home_env("HOME", QFile::encodeName(home));
  env_override config_env("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
  write_file(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  show();
  EXPECT_EQ(next_save_offer().file, home + "/Bilder/title.bmp");

  // A pictures folder that does not exist: home.
  ASSERT_TRUE(QDir(home + "/Bilder").removeRecursively());
  show();
  EXPECT_EQ(next_save_offer().file, home + "/title.bmp");
}

TEST_F(output_commands_test, SaveAsAsksBeforeReplacingAFile) {
  show();
  write_file(path("fill.bmp"), "the user's fill bitmap");
  // The name accepted in the dialog, then No to the question: the dialog
  // stays, and is cancelled.
  bool asked = false;
  on_next_dialog([&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
    dlg->selectFile(path("fill.bmp"));
    on_next_dialog(
        [&asked, dlg](QWidget* q) {
          auto* box = qobject_cast<QMessageBox*>(q);
          ASSERT_NE(box, nullptr) << q->metaObject()->className();
          asked = true;
          box->button(QMessageBox::No)->click();
          QMetaObject::invokeMethod(dlg, &QDialog::reject, Qt::QueuedConnection);
        },
        dlg);
    static_cast<QDialog*>(dlg)->accept();
  });
  action("save_as_action")->trigger();
  EXPECT_TRUE(asked);
  EXPECT_EQ(test_files::contents(path("fill.bmp")), QByteArray("the user's fill bitmap"));
}

TEST_F(output_commands_test, SaveAsToAFileThatCannotBeCreatedSaysSo) {
  show();
  // The dialog opened where the name is typed: in the folder of a first save.
  ASSERT_EQ(save_as(path("first.bmp")), QString());
  const QString name = path("no/such/dir/title.bmp");
  EXPECT_EQ(save_as(name), QStringLiteral("Cannot create file %1.").arg(name));
  EXPECT_FALSE(QFile::exists(name));
}

// The whole strip, with no white frame.
TEST_F(output_commands_test, CopyToClipboardCopiesTheWholeStrip) {
  show_default();
  ASSERT_TRUE(render_and_wait());
  QGuiApplication::clipboard()->clear();
  action("copy_action")->trigger();
  const QImage clip = QGuiApplication::clipboard()->image();
  ASSERT_EQ(clip.size(), output_strip()->surface().image().size());
  EXPECT_TRUE(clip.convertToFormat(QImage::Format_RGB32) == strip_picture());
}

TEST_F(output_commands_test, OutputAndHelpKeysDoNothingDuringARenderAndExitClosesAtTheTick) {
  main_window& w = show_default();
  ASSERT_TRUE(activate());
  QGuiApplication::clipboard()->clear();
  bool dialog_opened = false;
  on_next_dialog([&](QWidget* d) {
    dialog_opened = true;
    d->close();
  });
  render_button()->click();
  for (Qt::Key k : {Qt::Key_S, Qt::Key_C, Qt::Key_I, Qt::Key_A}) QTest::keyClick(&w, k, Qt::ControlModifier);
  for (const char* a : {"save_as_action", "copy_action", "index_action", "about_action"})
    action(a)->trigger();  // reached by any other way: inert as well
  EXPECT_FALSE(dialog_opened);
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

  // Ctrl+X during the render: the render stops, and the window closes at
  // the render timer's tick.
  bool visible_at_tick = false;
  auto original = render_timer()->on_timer;
  render_timer()->on_timer = [&, original] {
    visible_at_tick = w.isVisible();
    original();
  };
  QTest::keyClick(&w, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.rendering());
  ASSERT_TRUE(wait_until([&] { return !w.isVisible(); }));
  EXPECT_TRUE(visible_at_tick);
  EXPECT_FALSE(dialog_opened);
}

// In the text box the editing keys act on the text, as in every text field;
// elsewhere they keep their menu meanings.
TEST_F(output_commands_test, EditingKeysActOnTheTextInTheTextBox) {
  main_window& w = show_default();
  ASSERT_TRUE(activate());
  platform::line_edit* edit = text_edit();
  edit->setFocus();
  ASSERT_TRUE(wait_until([&] { return edit->hasFocus(); }));
  // Any dialog (Ctrl+A is About elsewhere) is noted and closed.
  QString dialog_opened;
  on_next_dialog([&](QWidget* d) {
    dialog_opened = QString::fromLatin1(d->metaObject()->className());
    d->close();
  });
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  edit->setText(QStringLiteral("cut this"));
  edit->setSelection(0, 4);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  ASSERT_TRUE(w.isVisible()) << "Ctrl+X in the text box closed the window";
  EXPECT_EQ(edit->text(), QStringLiteral("this"));
  EXPECT_EQ(clipboard->text(), QStringLiteral("cut "));
  edit->end(false);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("thiscut "));
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("this"));
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(edit->selectedText(), QStringLiteral("this"));
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), QStringLiteral("this"));
  EXPECT_TRUE(clipboard->image().isNull());
  EXPECT_EQ(dialog_opened, QString());
  EXPECT_TRUE(w.isVisible());
  drop_pending_answers();

  // On a button: Ctrl+C copies the picture, Ctrl+X exits.
  render_button()->setFocus();
  ASSERT_TRUE(wait_until([&] { return render_button()->hasFocus(); }));
  QTest::keyClick(render_button(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(clipboard->image().convertToFormat(QImage::Format_RGB32) == strip_picture());
  QTest::keyClick(render_button(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(output_commands_test, CtrlQExitsFromTheTextBoxAndFromAButton) {
  for (const char* focus : {"text_edit", "render_button"}) {
    SCOPED_TRACE(focus);
    main_window& w = show();
    ASSERT_TRUE(activate());
    QWidget* target = child<QWidget>(focus);
    target->setFocus();
    ASSERT_TRUE(wait_until([&] { return target->hasFocus(); }));
    QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
  }
}
