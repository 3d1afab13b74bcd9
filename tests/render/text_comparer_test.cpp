/*
 * Pins down when a text and its font count as unchanged. An update compares what it is given with
 * what the update before it was given and replaces the flag, so it takes two equal updates in a
 * row to turn the flag false.
 */
#include "render/text_comparer.h"

#include <functional>

#include <gtest/gtest.h>

using platform::t_font_spec;
using render::t_text_comparer;

TEST(TextComparer, ReportsChangesAndReplacesTheFlag) {
  const QString text = QStringLiteral("Titlora!");
  const t_font_spec font{"Arial", 36, 0, 0};
  t_text_comparer tc;
  EXPECT_TRUE(tc.get_first());
  tc.update(text, font);
  EXPECT_TRUE(tc.get_first());  // nothing remembered yet
  tc.update(text, font);
  EXPECT_FALSE(tc.get_first());
  tc.first = true;  // a stop, or leaving the Tot Width bar
  tc.update(text, font);
  EXPECT_FALSE(tc.get_first());

  struct {
    const char* what;
    std::function<void(QString&, t_font_spec&)> change;
  } cases[] = {
      {"text", [](QString& s, t_font_spec&) { s = QStringLiteral("titlora!"); }},
      {"colour only", [](QString&, t_font_spec& f) { f.color = 0x000001; }},
      {"face", [](QString&, t_font_spec& f) { f.name = QStringLiteral("arial"); }},
      {"size", [](QString&, t_font_spec& f) { f.size = 37; }},
      {"size beyond 16 bits", [](QString&, t_font_spec& f) { f.size = 36 + 65536; }},
      {"style", [](QString&, t_font_spec& f) { f.style = platform::fsItalic; }},
  };
  for (const auto& c : cases) {
    QString s = text;
    t_font_spec f = font;
    c.change(s, f);
    // Makes the original look the remembered one again, so the next update differs from it in one
    // field; 36 + 65536 shares its low 16 bits with 36 and must still count as a change.
    tc.update(text, font);
    tc.update(s, f);
    EXPECT_TRUE(tc.get_first()) << c.what;
  }
}

// A size of -12 reports a change even when repeated exactly.
TEST(TextComparer, SizeOutsideSixteenBitsNeverMatches) {
  const t_font_spec font{"Arial", -12, 0, 0};
  t_text_comparer tc;
  tc.update("x", font);
  tc.update("x", font);
  EXPECT_TRUE(tc.get_first());
}
