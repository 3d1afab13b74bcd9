#include "render/depth_cache.h"

#include <functional>

#include <gtest/gtest.h>

using platform::font_spec;
using render::depth_cache;

TEST(DepthCache, CodesDifferencesToTheDepthBefore) {
  depth_cache d;
  d.begin_recording(5, 1);
  depth_cache::recorder rec(d, -1);
  const std::int8_t depths[] = {3, 3, 4, 3, 2};
  for (int x = 0; x < 5; ++x) EXPECT_TRUE(rec.record(depths[x], x, 0));
  const int codes[] = {0, 0, 1, -1, -1};  // the first depth is kept whole
  for (int x = 0; x < 5; ++x) EXPECT_EQ(d.code(x, 0), codes[x]) << x;
  EXPECT_EQ(rec.first(), 3);
  EXPECT_EQ(rec.last(), 2);
  d.finish_recording(rec.bounds(), rec.first(), false);
  EXPECT_FALSE(d.needs_full_pass());
  EXPECT_EQ(d.first_depth(), 3);
  // Empty bounds start at right = bottom = 1, as a full pass starts them.
  EXPECT_EQ(d.bounds(), (render::text_bounds{0, 0, 4, 1}));
  EXPECT_EQ(d.code(9, 0), 0);  // outside
}

// A run of rows recorded after others codes its first pixel against the
// depth the others left.
TEST(DepthCache, ARunAfterOthersCodesAgainstTheirLastDepth) {
  depth_cache d;
  d.begin_recording(2, 2);
  depth_cache::recorder second(d, 5);
  EXPECT_TRUE(second.record(4, 0, 1));
  EXPECT_EQ(d.code(0, 1), -1);
  EXPECT_EQ(second.first(), -1);
}

TEST(DepthCache, AnUncodableStepBreaksTheCache) {
  depth_cache d;
  d.begin_recording(3, 1);
  depth_cache::recorder rec(d, -1);
  EXPECT_TRUE(rec.record(1, 0, 0));
  EXPECT_FALSE(rec.record(3, 1, 0));
  EXPECT_EQ(d.code(1, 0), 0);
  EXPECT_TRUE(rec.record(4, 2, 0));  // the difference is to the depth before, coded or not
  d.finish_recording(rec.bounds(), rec.first(), true);
  EXPECT_TRUE(d.needs_full_pass());
}

TEST(DepthCache, AStoppedRecordingNeedsAFullPass) {
  depth_cache d;
  d.begin_recording(2, 1);
  d.finish_recording(d.empty_bounds(), -1, false);
  EXPECT_FALSE(d.needs_full_pass());
  d.begin_recording(2, 1);  // and never finished
  EXPECT_TRUE(d.needs_full_pass());
}

TEST(DepthCache, SourceChangesInvalidateAndSameSourceNeverRevalidates) {
  const QString text = QStringLiteral("Titlora!");
  const font_spec font{"Arial", 36, 0, 0};
  depth_cache d;
  EXPECT_TRUE(d.needs_full_pass());
  EXPECT_TRUE(d.note_source(text, font));  // nothing remembered yet
  EXPECT_FALSE(d.note_source(text, font));
  // A stopped pass or a left Tot Width bar: unchanged text keeps the flag.
  d.invalidate();
  EXPECT_FALSE(d.note_source(text, font));
  EXPECT_TRUE(d.needs_full_pass());

  struct {
    const char* what;
    std::function<void(QString&, font_spec&)> change;
  } cases[] = {
      {"text", [](QString& s, font_spec&) { s = QStringLiteral("titlora!"); }},
      {"colour only", [](QString&, font_spec& f) { f.color = 0x000001; }},
      {"face", [](QString&, font_spec& f) { f.name = QStringLiteral("arial"); }},
      {"size", [](QString&, font_spec& f) { f.size = 37; }},
      {"size beyond 16 bits", [](QString&, font_spec& f) { f.size = 36 + 65536; }},
      {"style", [](QString&, font_spec& f) { f.style = platform::font_style::italic; }},
  };
  for (const auto& c : cases) {
    QString s = text;
    font_spec f = font;
    c.change(s, f);
    d.note_source(text, font);
    d.begin_recording(1, 1);
    d.finish_recording(d.empty_bounds(), -1, false);
    EXPECT_TRUE(d.note_source(s, f)) << c.what;
    EXPECT_TRUE(d.needs_full_pass()) << c.what;
  }
}

TEST(DepthCache, SizeOutsideSixteenBitsNeverMatches) {
  const font_spec font{"Arial", -12, 0, 0};
  depth_cache d;
  d.note_source("x", font);
  EXPECT_TRUE(d.note_source("x", font));
}
