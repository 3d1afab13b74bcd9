// The title's editor with Live Preview on: the lines taken by OK render at
// once, with no Render press; Cancel renders nothing.
#include <QPlainTextEdit>
#include <QPushButton>

#include "window_fixture.h"

namespace {

// Two helpers queue an answer for the title's editor and count drawn pixels, and the test compares
// the output strip with a kept copy of its first render. The dialog is cancelled first, so the
// picture must still equal that copy; then OK must lead to a render that changes it.
class title_editor_test : public window_test {
 protected:
  void answer_editor(const char* button, const QString& lines) {
    on_next_dialog([button, lines](QWidget* w) {
      w->findChild<QPlainTextEdit*>(QStringLiteral("title_lines_edit"))->setPlainText(lines);
      w->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
  }
  // Counts the pixels that differ from the model's background colour, so 0 means a blank strip.
  int inked() const {
    const platform::canvas& c = output_strip()->surface();
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) n += c.pixel(x, y) != window_->model().background_color;
    return n;
  }
};

}  // namespace

TEST_F(title_editor_test, LivePreviewRendersTheLinesTakenByOk) {
  write_settings("[Window]\nX=10\nY=10\nSize X=640\nSize Y=420\n[Font Params]\nText=One\nSize=20\n");
  show();
  action("live_preview_action")->setChecked(true);
  ASSERT_TRUE(wait_idle());
  const QImage one = output_strip()->surface().image().copy();
  ASSERT_GT(inked(), 0);

  // Queued before the click, because the answer runs from the dialog's own event loop.
  answer_editor("cancel_button", QStringLiteral("Not\ntaken"));
  child<QPushButton>("multiline_button")->click();
  EXPECT_FALSE(window().rendering());
  EXPECT_TRUE(output_strip()->surface().image() == one);

  answer_editor("ok_button", QStringLiteral("One\nTwo"));
  child<QPushButton>("multiline_button")->click();
  ASSERT_TRUE(wait_idle());
  EXPECT_EQ(window().title(), QStringLiteral("One\nTwo"));
  EXPECT_FALSE(output_strip()->surface().image() == one);
  EXPECT_GT(inked(), 0);
}
