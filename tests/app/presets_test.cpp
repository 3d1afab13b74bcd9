// Effects > Presets of the real window: a preset applied to the controls,
// the Style dialog and a live render, and the user's presets saved,
// replaced and deleted through the menu and its questions.
#include <QInputDialog>
#include <QMenu>
#include <QSpinBox>

#include "app/style_dialog.h"
#include "platform/font.h"
#include "test_files.h"
#include "window_fixture.h"

namespace {

const char* const own_look =
    "[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n"
    "[Fill Params]\nOutside Width=2\nTransition Width=3\nShadowing=0\nDiffusion=4\n"
    "[Font Params]\nText=Keep\nSize=30\nBold=1\nColr=255\n"
    "[Style Params]\nStroke 3 Width=9\nSmooth=1\n";

class presets_test : public window_test {
 protected:
  // Effects > Presets > Save Current As Preset..., name typed and OK; the
  // message box that follows, if any, answered with button (or its OK).
  // Gives that box's text.
  QString save_preset(const QString& name, QMessageBox::StandardButton button = QMessageBox::Yes) {
    QString shown;
    on_next_dialog([&shown, name, button](QWidget* w) {
      auto* dlg = qobject_cast<QInputDialog*>(w);
      ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
      on_next_dialog(
          [&shown, button](QWidget* b) {
            auto* box = qobject_cast<QMessageBox*>(b);
            ASSERT_NE(box, nullptr) << b->metaObject()->className();
            shown = box->text();
            (box->button(button) ? box->button(button) : box->button(QMessageBox::Ok))->click();
          },
          dlg);
      dlg->setTextValue(name);
      dlg->accept();
    });
    action("save_preset_action")->trigger();
    drop_pending_answers();
    return shown;
  }
  QAction* preset_action(const QString& name) const {
    return window_->findChild<QAction*>(QStringLiteral("preset:") + name);
  }
  QByteArray presets_file() const { return test_files::contents(path("presets.ini")); }
  QImage shown() const { return output_strip()->surface().image().copy(); }
};

}  // namespace

TEST_F(presets_test, APresetChangesTheLookButNotTheTextFontOrWindow) {
  write_settings(own_look);
  show();
  // Built-ins, a separator, (no user presets,) then the two commands.
  const QList<QAction*> items = child<QMenu>("presets_menu")->actions();
  const QStringList built_ins = settings::built_in_preset_names();
  ASSERT_EQ(items.size(), built_ins.size() + 3);
  for (int i = 0; i < built_ins.size(); ++i) EXPECT_EQ(items[i]->objectName(), "preset:" + built_ins[i]);
  EXPECT_TRUE(items[built_ins.size()]->isSeparator());
  EXPECT_EQ(items[built_ins.size() + 1]->text(), "Save Current As Preset...");
  EXPECT_EQ(items.back()->menu(), child<QMenu>("delete_preset_menu"));
  EXPECT_EQ(items.back()->text(), "Delete Preset");
  EXPECT_FALSE(items.back()->isEnabled());

  action("live_preview_action")->setChecked(true);
  ASSERT_TRUE(wait_idle());
  action("style_action")->trigger();
  auto* dialog = window().findChild<style_dialog*>("style_dialog");
  ASSERT_TRUE(dialog && dialog->isVisible());
  const QImage before = shown();
  const QRect place = window().geometry();

  ASSERT_NE(preset_action("Gold"), nullptr);
  preset_action("Gold")->trigger();
  // Rendered with no Render press.
  ASSERT_TRUE(wait_idle());
  EXPECT_FALSE(shown() == before);

  // What loading the file with Gold's keys over it would hold.
  settings::settings_values want;
  want.window = {0, 183, 37, 603, 335};
  settings::load_settings(platform::ini_text(own_look), want, QSize(1024, 768));
  want.model.bring_bars_in_line();
  settings::apply_preset(*settings::find_preset("Gold", QString()), want);
  EXPECT_EQ(window().style(), want.style);
  EXPECT_EQ(window().style().stroke_width[2], 0);
  EXPECT_EQ(window().model().outside.position(), want.model.outside.position());
  EXPECT_EQ(window().model().background_color, want.model.background_color);
  EXPECT_EQ(child<QCheckBox>("shadowing_box")->isChecked(), want.model.shadowing);
  EXPECT_EQ(label_text("outside_value"), QString::number(want.model.outside.position()));
  // The dialog shows the preset's values.
  EXPECT_EQ(dialog->findChild<QSpinBox*>("stroke_1_width_spin")->value(), want.style.stroke_width[0]);

  // One step, which Undo takes back whole and Redo makes again.
  action("undo_action")->trigger();
  EXPECT_EQ(window().style().stroke_width[2], 9);
  EXPECT_EQ(window().model().outside.position(), 2);
  EXPECT_FALSE(child<QCheckBox>("shadowing_box")->isChecked());
  EXPECT_EQ(dialog->findChild<QSpinBox*>("stroke_3_width_spin")->value(), 9);
  action("redo_action")->trigger();
  EXPECT_EQ(window().style(), want.style);
  EXPECT_EQ(window().model().outside.position(), want.model.outside.position());
  ASSERT_TRUE(wait_idle());

  EXPECT_EQ(text_edit()->text(), "Keep");
  EXPECT_EQ(window().model().font.size, 30);
  EXPECT_TRUE(window().model().font.style & platform::font_style::bold);
  EXPECT_EQ(window().model().font.color, 255u);
  EXPECT_EQ(window().geometry(), place);
}

TEST_F(presets_test, SaveAsksBeforeReplacingAndDeleteAsksFirst) {
  write_settings(own_look);
  show();
  preset_action("Neon")->trigger();
  EXPECT_EQ(save_preset("My Neon"), QString());
  EXPECT_TRUE(presets_file().startsWith("[My Neon]\n")) << presets_file().toStdString();
  ASSERT_NE(preset_action("My Neon"), nullptr);
  EXPECT_TRUE(child<QMenu>("delete_preset_menu")->isEnabled());

  // A built-in's name is refused, saying why.
  const QByteArray saved = presets_file();
  EXPECT_TRUE(save_preset("gold").contains("is the name of a built-in preset"));
  EXPECT_TRUE(save_preset(" x").contains("cannot start or end with a blank"));
  EXPECT_EQ(presets_file(), saved);

  // The same name in another case: asked first; No keeps the old one.
  child<platform::scroll_bar>("trans_bar")->setValue(7);
  EXPECT_TRUE(save_preset("my neon", QMessageBox::No).contains("'My Neon' exists already"));
  EXPECT_EQ(presets_file(), saved);
  EXPECT_TRUE(save_preset("my neon", QMessageBox::Yes).contains("Replace it?"));
  EXPECT_TRUE(presets_file().startsWith("[my neon]\n"));
  EXPECT_TRUE(presets_file().contains("\nTransition Width=7\n"));

  // Applied over another look, the user's preset brings its values back.
  preset_action("Retro")->trigger();
  EXPECT_NE(window().model().trans.position(), 7);
  preset_action("my neon")->trigger();
  EXPECT_EQ(window().model().trans.position(), 7);

  // Delete asks; No keeps it, Yes removes it from the file and the menu.
  QString asked;
  answer_next_box(&asked, QMessageBox::No);
  child<QAction>("delete_preset:my neon")->trigger();
  EXPECT_EQ(asked, "Delete the preset 'my neon'?");
  EXPECT_TRUE(presets_file().contains("[my neon]"));
  answer_next_box(nullptr, QMessageBox::Yes);
  child<QAction>("delete_preset:my neon")->trigger();
  EXPECT_FALSE(presets_file().contains("[my neon]"));
  EXPECT_TRUE(wait_until([this] { return preset_action("my neon") == nullptr; }));
  EXPECT_FALSE(child<QMenu>("delete_preset_menu")->isEnabled());
}

// A presets file that cannot be read whole is never rewritten: the save
// says so and the file is as it was.
TEST_F(presets_test, AFileThatCannotBeRewrittenIsKept) {
  write_settings(own_look);
  QByteArray big = "[Mine]\nSmooth=1\n; ";
  big += QByteArray(platform::max_ini_file_size, 'x');
  write_file(path("presets.ini"), big);
  show();
  EXPECT_NE(preset_action("Mine"), nullptr);
  EXPECT_EQ(save_preset("Other"), "Unable to write to " + path("presets.ini") + ".");
  EXPECT_EQ(QFileInfo(path("presets.ini")).size(), big.size());
}
