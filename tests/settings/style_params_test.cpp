// The [Style Params] table: defaults, the read rules (clamping, bad integers,
// missing keys), and a write read back.
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "settings/style_params.h"

namespace {

using settings::style_params;

// A lookup over a map of key texts.
auto lookup_in(const std::map<QString, QString>& values) {
  // The lookup keeps a reference to the map, so the map must be a named object that outlives it.
  // An absent key gives nullopt, which the reader can tell apart from a key whose text is bad.
  return [&values](const QString& key) -> std::optional<QString> {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(StyleParams, DefaultsAreAtDefaultsAndAnyChangeIsNot) {
  EXPECT_TRUE(settings::at_defaults(style_params{}));
  for (const settings::style_row& row : settings::style_rows()) {
    style_params p;
    EXPECT_EQ(row.value(p), row.fallback) << row.key;
    row.set(p, row.fallback == row.max ? row.fallback - 1 : row.fallback + 1);
    EXPECT_FALSE(settings::at_defaults(p)) << row.key;
  }
}

TEST(StyleParams, TableHasEveryKeyOnceWithDistinctMembers) {
  std::set<QString> keys;
  const auto rows = settings::style_rows();
  for (const settings::style_row& row : rows) {
    EXPECT_TRUE(keys.insert(QString::fromLatin1(row.key)).second) << row.key;
    // Setting a row's member changes its value and no other row's.
    style_params p;
    row.set(p, row.fallback == row.max ? row.fallback - 1 : row.fallback + 1);
    for (const settings::style_row& other : rows)
      EXPECT_EQ(other.value(p) != other.fallback, &other == &row) << row.key << " and " << other.key;
  }
  EXPECT_EQ(keys.size(), 79u);
  for (const char* key : {"Smooth", "Stroke 4 Colr Value", "Outer Glow Colr Value", "Inner Glow Opacity",
                          "Shadow Dy", "Bevel Soften", "Light Altitude", "Shade Colr Value",
                          "Inside Gradient Colr 2", "Inside Gradient Angle", "Align", "Line Spacing",
                          "Letter Spacing", "Stroke 3 Position", "Stroke 4 Fill", "Outer Glow Contour",
                          "Inner Glow Blend", "Shadow Contour", "Shadow Blend", "Inner Shadow Choke",
                          "Inner Shadow Blend", "Satin Invert", "Bevel Contour", "Highlight Blend", "Shade Blend",
                          "Gradient Style", "Gradient Scale", "Gradient Reverse", "Gradient Overlay Opacity",
                          "Gradient Overlay Blend", "Outer Glow Technique", "Inner Glow Technique", "Color Glyphs"})
    EXPECT_TRUE(keys.count(QString::fromLatin1(key))) << key;
}

// A direction read from the file comes round by whole turns into
// -180..180, as the dial does, rather than stopping at its ends.
TEST(StyleParams, LightAngleWrapsIntoAHalfTurnEitherWay) {
  const struct {
    const char* stored;
    int read;
  } cases[] = {{"300", -60}, {"-300", 60}, {"180", 180}, {"-180", -180}, {"540", 180}, {"721", 1}, {"-1000", 80}};
  for (const auto& c : cases) {
    settings::style_params p;
    const std::map<QString, QString> values = {{QStringLiteral("Light Angle"), QString::fromLatin1(c.stored)}};
    settings::read_style_params(p, lookup_in(values));
    EXPECT_EQ(p.light_angle, c.read) << c.stored;
  }
  EXPECT_EQ(settings::wrapped_degrees(300), -60);
}

// Each row's unit, kind and group agree with its range and its page: a
// choice has a caption for each value, a toggle is 0 or 1, a colour spans
// every int, a direction is in degrees; every group has a page, and each
// page's switches are keys of its group.
TEST(StyleParams, RowsCarryUnitsKindsAndGroupsThatFitTheirRanges) {
  using settings::style_kind, settings::style_unit;
  std::set<settings::effect_group> paged;
  for (const settings::style_group& g : settings::style_groups()) {
    EXPECT_TRUE(paged.insert(g.group).second) << g.caption;
    for (const char* s : g.switches) {
      const auto rows = settings::style_rows();
      const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return QLatin1String(r.key) == QLatin1String(s); });
      ASSERT_NE(it, rows.end()) << s;
      EXPECT_EQ(it->group, g.group) << s;
    }
  }
  for (const settings::style_row& row : settings::style_rows()) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(paged.count(row.group));
    EXPECT_EQ(row.kind == style_kind::colour, QLatin1String(row.key).contains(QLatin1String("Colr")));
    if (row.kind == style_kind::choice) EXPECT_EQ(row.choices.size(), std::size_t(row.max + 1));
    else EXPECT_TRUE(row.choices.empty());
    if (row.kind == style_kind::toggle) EXPECT_TRUE(row.min == 0 && row.max == 1);
    if (row.kind == style_kind::colour || row.kind == style_kind::choice || row.kind == style_kind::toggle)
      EXPECT_EQ(row.unit, style_unit::none);
    if (row.kind == style_kind::direction) EXPECT_EQ(row.unit, style_unit::degrees);
  }
}

TEST(StyleParams, ReadClampsRangesAndGivesDefaultsForBadIntegers) {
  const std::map<QString, QString> values = {
      {"Smooth", "7"},                     // above 0..1
      {"Stroke 2 Width", "-3"},            // below 0..100
      {"Stroke 3 Width", "12"},            // within
      {"Stroke 3 Colr Value", "$FF00FF"},  // hex
      {"Outer Glow Opacity", "abc"},       // bad: default 75
      {"Bevel Size", "0"},                 // below 1..100
      {"Bevel Depth", "5000"},             // above 1..1000
      {"Light Angle", "-181"},             // below -180..180: comes round, a direction
      {"Shadow Dx", " -40"},               // leading blank allowed
      {"Shadow Dy", "4x"},                 // junk after: default 0
      {"Shade Colr Value", "-1"},          // colours are not clamped
      {"Align", "3"},                      // above 0..2
      {"Line Spacing", "49"},              // below 50..300
      {"Letter Spacing", "-21"},           // below -20..100
      {"Stroke 2 Position", "3"},          // above 0..2
      {"Gradient Scale", "5"},             // below 10..150
      {"Shade Blend", "11"},               // above 0..10
      {"Gradient Stops", "  0:0xFF, 100:0 "},  // a text: its ends' blanks dropped
  };
  style_params p;
  p.inner_glow_size = 9;  // missing key: the default, not what was there
  settings::read_style_params(p, lookup_in(values));
  EXPECT_EQ(p.smooth, 1);
  EXPECT_EQ(p.stroke_width[1], 0);
  EXPECT_EQ(p.stroke_width[2], 12);
  EXPECT_EQ(p.stroke_color[2], 0xFF00FF);
  EXPECT_EQ(p.outer_glow_opacity, 75);
  EXPECT_EQ(p.bevel_size, 1);
  EXPECT_EQ(p.bevel_depth, 1000);
  EXPECT_EQ(p.light_angle, 179);
  EXPECT_EQ(p.shadow_dx, -40);
  EXPECT_EQ(p.shadow_dy, 0);
  EXPECT_EQ(p.shade_color, -1);
  EXPECT_EQ(p.inner_glow_size, 0);
  EXPECT_EQ(p.align, settings::text_align::right);
  EXPECT_EQ(p.line_spacing, 50);
  EXPECT_EQ(p.letter_spacing, -20);
  EXPECT_EQ(p.stroke_position[1], 2);
  EXPECT_EQ(p.gradient_scale, 10);
  EXPECT_EQ(p.shade_blend, 10);
  EXPECT_EQ(p.gradient_stops, QStringLiteral("0:0xFF, 100:0"));
  // The far ends of the layout's ranges.
  const std::map<QString, QString> far = {{"Align", "-1"}, {"Line Spacing", "301"}, {"Letter Spacing", "101"}};
  settings::read_style_params(p, lookup_in(far));
  EXPECT_EQ(p.align, settings::text_align::left);
  EXPECT_EQ(p.line_spacing, 300);
  EXPECT_EQ(p.letter_spacing, 100);
}

TEST(StyleParams, WriteReadsBackInTableOrder) {
  style_params p;
  p.smooth = 1;
  p.stroke_width[3] = 44;
  p.stroke_color[0] = 0x123456;
  p.light_angle = -135;
  p.inside_gradient_color_2 = 0x0A0B0C;
  p.stroke_position[2] = 1, p.satin_blend = 10, p.gradient_stops = QStringLiteral("0:255,100:0xFF0000");
  std::map<QString, QString> written;
  std::vector<QString> order;
  settings::write_style_params(
      p,
      [&](const QString& key, int value) {
        written[key] = QString::number(value);
        order.push_back(key);
      },
      [&](const QString& key, const QString& text) {
        written[key] = text;
        order.push_back(key);
      });
  ASSERT_EQ(order.size(), settings::style_rows().size() + 1);
  for (std::size_t i = 0; i < settings::style_rows().size(); ++i)
    EXPECT_EQ(order[i], QString::fromLatin1(settings::style_rows()[i].key));
  EXPECT_EQ(order.back(), QStringLiteral("Gradient Stops"));
  style_params back;
  settings::read_style_params(back, lookup_in(written));
  EXPECT_EQ(back, p);
}

}  // namespace
