/*
 * Checks how window settings travel to and from an INI file: first-run defaults, ranges,
 * hand-edited values, titles with line breaks, and a save that fails. Each test loads into a
 * fake_holders through start(), then inspects or changes its model, window and text; the
 * round-trip tests save to the same path and load a second holder from it. The load comes first
 * and the step that brings the bars in line follows, so the positions checked are the settled
 * ones. The fixture ties the loads, the saves and the raw put() and get() to one file.
 */
#include "settings/settings_file.h"

#include <functional>
#include <map>

#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "test_files.h"

using namespace platform;
using settings::value_label;

namespace {

// The window as the settings see it: the designed bounds, and a record of
// what the value labels were shown.
struct fake_holders : settings::settings_values {
  // The callback captures this, so a copied holder would go on reporting into the labels of the
  // one it was copied from. The bounds and text set here differ from the load's defaults, which
  // lets a test tell a value that was loaded from one that was left alone.
  fake_holders() {
    model.show_value = [this](value_label l, int v) { labels[l] = v; };
    window = {0, 183, 37, 603, 335};
    text = "TextEdit";
  }
  // The state is left out, so tests compare it separately from the placement.
  QRect bounds() const { return {window.left, window.top, window.width, window.height}; }
  std::map<value_label, int> labels;
};

// The default placement follows from this size with 15 pixels free on every side: 15 + 994 + 15 =
// 1024 across and 15 + 738 + 15 = 768 down. Another size here would change the expected text in
// fresh_file.
constexpr QSize screen{1024, 768};

class Settings : public test_files::one_file_test {
 protected:
  Settings() : one_file_test("titlora.ini") {}
  // A fresh window loaded from the file, with the start-up steps after it.
  void start(fake_holders& h) {
    // Loading alone is not the end state: a stored Transition may still be lowered to suit Outside
    // and the edge width, so the two calls stay together and in this order.
    settings::load_settings(path, h, screen);
    h.model.bring_bars_in_line();
  }
};

// The comparison is byte for byte, so key order, the blank line between sections and the single
// line end at the close all count. Colours are decimal with red in the lowest byte: 255 is red,
// and 65535 is 255 + 255 * 256, red and green together, which makes yellow.
const char* const fresh_file =
    "[Window]\nState=0\nX=15\nY=15\nSize X=994\nSize Y=738\nCrop to Title=0\nLive Preview=0\n\n"
    "[Fill Params]\nBackground Colr Value=12632256\nInside Plain Colr=1\nInside Colr Value=65535\n"
    "Inside Bitmap=Jade.bmp\nInside Bitmap Width=10\nInside Bitmap Height=10\nOutside Plain Colr=1\n"
    "Outside Colr Value=255\nOutside Bitmap=Marble.bmp\nOutside Bitmap Width=10\nOutside Bitmap Height=10\n"
    "Max Edge Width=13\nTransition Width=0\nOutside Width=1\nShadowing=1\nShadow X=4\nShadow Y=4\n"
    "Shadow Colr Value=8421504\nDiffusion=0\n\n"
    "[Font Params]\nText=Titlora!\nColr=0\nName=Arial\nSize=36\nBold=0\nItalic=0\nUnderline=0\nStrikeout=0\n\n"
    "[Style Params]\nSmooth=0\nStroke 1 Width=0\nStroke 1 Colr Value=0\nStroke 1 Position=0\n"
    "Stroke 1 Fill=0\nStroke 2 Width=0\nStroke 2 Colr Value=0\nStroke 2 Position=0\nStroke 2 Fill=0\n"
    "Stroke 3 Width=0\nStroke 3 Colr Value=0\nStroke 3 Position=0\nStroke 3 Fill=0\nStroke 4 Width=0\n"
    "Stroke 4 Colr Value=0\nStroke 4 Position=0\nStroke 4 Fill=0\nOuter Glow Size=0\n"
    "Outer Glow Spread=0\nOuter Glow Colr Value=16777215\nOuter Glow Opacity=75\nOuter Glow Contour=0\n"
    "Outer Glow Blend=0\nOuter Glow Technique=0\nInner Glow Size=0\nInner Glow Spread=0\nInner Glow Colr Value=16777215\n"
    "Inner Glow Opacity=75\nInner Glow Contour=0\nInner Glow Blend=0\nInner Glow Technique=0\nShadow Blur=0\nShadow Opacity=100\n"
    "Shadow Dx=0\nShadow Dy=0\nShadow Contour=0\nShadow Blend=0\nInner Shadow Size=0\n"
    "Inner Shadow Choke=0\nInner Shadow Dx=4\nInner Shadow Dy=4\nInner Shadow Colr Value=0\n"
    "Inner Shadow Opacity=75\nInner Shadow Blend=1\nSatin Size=0\nSatin Distance=10\nSatin Angle=45\n"
    "Satin Colr Value=0\nSatin Opacity=50\nSatin Invert=0\nSatin Blend=1\nBevel Style=0\n"
    "Bevel Technique=0\nBevel Size=5\nBevel Depth=100\nBevel Soften=0\nLight Angle=120\n"
    "Light Altitude=30\nHighlight Colr Value=16777215\nHighlight Opacity=75\nShade Colr Value=0\n"
    "Shade Opacity=75\nBevel Contour=0\nHighlight Blend=2\nShade Blend=1\nInside Gradient=0\n"
    "Inside Gradient Colr 1=55295\nInside Gradient Colr 2=17919\nInside Gradient Angle=90\n"
    "Gradient Style=0\nGradient Scale=100\nGradient Reverse=0\nGradient Overlay=0\n"
    "Gradient Overlay Opacity=100\nGradient Overlay Blend=0\nAlign=1\nLine Spacing=100\n"
    "Letter Spacing=0\nColor Glyphs=1\nGradient Stops=\n";

}  // namespace

TEST_F(Settings, FirstRunTakesTheDefaultsAndWritesEveryKeyInOrder) {
  fake_holders h;
  start(h);
  EXPECT_EQ(h.window.state, 0);
  EXPECT_EQ(h.bounds(), QRect(15, 15, 994, 738));
  EXPECT_EQ(h.text, "Titlora!");
  EXPECT_EQ(h.model.font, (font_spec{"Arial", 36, 0, 0}));
  EXPECT_EQ(h.model.max_edge_width, 13);
  // The bar stands one below the width it controls, so a width of 13 gives position 12.
  EXPECT_EQ(h.model.tot_wid.position(), 12);
  EXPECT_EQ(h.model.trans.position(), 0);
  EXPECT_EQ(h.model.outside.position(), 1);
  EXPECT_TRUE(h.model.inside_plain.checked() && !h.model.inside_bmp.checked());
  EXPECT_TRUE(h.model.outside_plain.checked() && !h.model.outside_bmp.checked());
  EXPECT_EQ(h.model.inside_color, colors::yellow);
  EXPECT_EQ(h.model.outside_color, colors::red);
  EXPECT_EQ(h.model.background_color, colors::silver);
  EXPECT_EQ(h.model.shadow_color, colors::gray);
  EXPECT_TRUE(h.model.shadowing);
  EXPECT_EQ(h.model.x.position(), 4);
  EXPECT_EQ(h.model.y.position(), 4);
  EXPECT_EQ(h.model.diffusion.position(), 0);
  EXPECT_EQ(h.model.inside_bitmap, "Jade.bmp");
  EXPECT_EQ(h.model.outside_bitmap, "Marble.bmp");
  // Four tile sizes of 10 each; the text compared at the end of the test pins them one by one.
  EXPECT_EQ(h.model.inside_tile_width + h.model.inside_tile_height + h.model.outside_tile_width + h.model.outside_tile_height, 40);
  // Must stand before the save: it shows that loading without a file falls back to defaults and
  // creates nothing.
  EXPECT_FALSE(QFile::exists(path));

  settings::save_settings(path, h);
  EXPECT_EQ(get(), fresh_file);
  // The text built in memory equals what the save put on disk, which lets later tests compare two
  // holders through settings_text() alone.
  EXPECT_EQ(settings::settings_text(h), fresh_file);
}

TEST_F(Settings, SavedValuesReadBackAsTheyWere) {
  fake_holders a;
  start(a);
  // A negative left edge is kept, as for a window partly off the screen.
  a.window = {0, -5, 7, 700, 400};
  auto& p = a.model;
  p.background_color = 0x123456;
  // The lowest int, written as a difference because 2147483648 does not fit in an int before the
  // minus sign is applied.
  p.inside_color = -2147483647 - 1;
  p.outside_color = colors::window_text;
  p.shadow_color = 1;
  p.inside_bmp.set_checked(true);
  // The blanks at both ends belong to the name and must survive the load, as must the quotes in
  // the next one.
  p.inside_bitmap = " /tmp/with space/Jade.bmp ";
  p.outside_bitmap = "\"quoted\".bmp\"";
  // Tile sizes have no range on load: 0 here and -2 below come back as they are, or the two texts
  // compared later would differ.
  p.inside_tile_width = 0;
  p.inside_tile_height = 64;
  p.outside_tile_width = 3;
  p.outside_tile_height = -2;
  // Position 20 means an edge width of 21. With Outside at 5 that leaves Transition room up to 21
  // - 5 - 1 = 15, so its 7 is not lowered on the way back.
  p.tot_wid.set_position(20);
  p.trans.set_position(7);
  p.outside.set_position(5);
  p.shadowing = false;
  p.x.set_position(17);
  p.y.set_position(2);
  p.diffusion.set_position(12);
  p.font = {"Some Family Name That Is Longer Than 31", -12, font_style::italic | font_style::strike_out, 0x00FF00};
  // Looks like a section header, a comment, a key and a quoted value at once; after the first
  // equals sign all of it is plain text, including the blanks at both ends.
  a.text = "  [Font Params] ; = \"x\"  ";
  settings::save_settings(path, a);

  fake_holders b;
  b.model.font.style = font_style::bold;  // the load clears what was there
  start(b);
  EXPECT_EQ(b.bounds(), a.bounds());
  EXPECT_EQ(b.text, a.text);
  EXPECT_EQ(b.model.font, a.model.font);
  // Covers the values that have no check of their own here, such as the colours, bitmap names and
  // tile sizes.
  EXPECT_EQ(settings::settings_text(b), settings::settings_text(a));
  EXPECT_TRUE(b.model.inside_bmp.checked() && !b.model.inside_plain.checked());
  EXPECT_EQ(b.model.trans.position(), 7);
  EXPECT_EQ(b.model.outside.position(), 5);
  EXPECT_EQ(b.model.max_edge_width, 21);
}

TEST_F(Settings, StoredValuesGoThroughTheBarsAndTheirHandlers) {
  // Each row gives only some keys, and the rest take their defaults, so x is 4 where Shadow X is
  // not named. The edge bar runs from 4 to 32: a stored 40 ends at 32 and width 33, a stored 2 at
  // 4 and width 5. With width 5, Outside=9 stops at 4. A dollar sign marks hexadecimal, and a
  // negative Transition becomes 0.
  const struct {
    const char* fill_params;
    int max_edge_width, tot_wid, trans, outside, x;
  } cases[] = {
      {"Shadow X=50\n", 13, 12, 0, 1, 20},
      {"Shadow X=1\n", 13, 12, 0, 1, 1},
      // The Outside bar's handler lowers Transition to 13 - 1 - 1.
      {"Transition Width=20\nOutside Width=1\nMax Edge Width=13\n", 13, 12, 11, 1, 4},
      {"Max Edge Width=40\n", 33, 32, 0, 1, 4},
      {"Max Edge Width=2\n", 5, 4, 0, 1, 4},
      {"Max Edge Width=-3\nOutside Width=9\n", 5, 4, 0, 4, 4},
      {"Max Edge Width=$7\nTransition Width=-4\n", 7, 6, 0, 1, 4},
  };
  for (const auto& c : cases) {
    put(QByteArray("[Fill Params]\n") + c.fill_params);
    // A new holder for each row, so neither positions nor labels carry over from the row before.
    fake_holders h;
    start(h);
    EXPECT_EQ(h.model.max_edge_width, c.max_edge_width) << c.fill_params;
    EXPECT_EQ(h.model.tot_wid.position(), c.tot_wid) << c.fill_params;
    EXPECT_EQ(h.model.trans.position(), c.trans) << c.fill_params;
    EXPECT_EQ(h.model.outside.position(), c.outside) << c.fill_params;
    EXPECT_EQ(h.model.x.position(), c.x) << c.fill_params;
    // Indexing the map yields 0 for a label that was never shown, so an expected value other than
    // 0 also proves that the bar reported its position.
    EXPECT_EQ(h.labels[value_label::x], c.x) << c.fill_params;
    EXPECT_EQ(h.labels[value_label::trans], c.trans) << c.fill_params;
    EXPECT_EQ(h.labels[value_label::tot_wid], c.tot_wid) << c.fill_params;
  }
}

TEST_F(Settings, PlacementIsReadOnlyForANormalWindow) {
  for (const char* state : {"1", "2"}) {
    put(QByteArray("[Window]\nState=") + state + "\nX=1\nY=2\nSize X=3\nSize Y=4\n");
    fake_holders h;
    start(h);
    EXPECT_EQ(h.window.state, QByteArray(state).toInt());
    // These are the designed bounds from fake_holders, neither the file's 1, 2, 3, 4 nor the
    // defaults: for states 1 and 2 the load leaves the placement untouched.
    EXPECT_EQ(h.bounds(), QRect(183, 37, 603, 335));
  }
  // A state the program never writes shows the window normal.
  put("[Window]\nState=7\nX=1\nSize X=junk\n");
  // Each placement key falls back by itself: X=1 is taken, the unreadable Size X becomes 994, and
  // the absent Y and Size Y become 15 and 738.
  fake_holders h;
  start(h);
  EXPECT_EQ(h.window.state, 0);
  EXPECT_EQ(h.bounds(), QRect(1, 15, 994, 738));
}

TEST_F(Settings, FillsAndFontFromAHandEditedFile) {
  // Section and key names match in any letter case, and hexadecimal may start with 0x or a dollar
  // sign: 00FF00 is 255 * 256 = 65280. A switch is on for any number other than 0, such as 2 or
  // -1, while junk gives the default, here plain colour on.
  put("[fill params]\ninside plain colr=0\nINSIDE COLR VALUE=0x00FF00\nShadowing=2\n"
      "Outside Plain Colr=junk\nOutside Colr Value=$00FF00\n"
      "[Font Params]\nName=\nSize=0\nItalic=1\nStrikeout=-1\nBold=0\n"
      "Text=" + QByteArray(1500, 'T') + "\n");
  fake_holders h;
  // Bold is 0 in the file and Underline is absent; both must end up cleared, so the load builds
  // the style afresh instead of adding to it.
  h.model.font.style = font_style::bold | font_style::underline;
  start(h);
  EXPECT_TRUE(h.model.inside_bmp.checked() && !h.model.inside_plain.checked());
  EXPECT_TRUE(h.model.outside_plain.checked() && !h.model.outside_bmp.checked());
  EXPECT_EQ(h.model.inside_color, 65280);
  EXPECT_EQ(h.model.outside_color, 65280);
  EXPECT_TRUE(h.model.shadowing);
  // An empty Name is not the same as an absent one, which would give Arial.
  EXPECT_EQ(h.model.font.name, "MS Sans Serif");
  EXPECT_EQ(h.model.font.size, 0);
  EXPECT_EQ(h.model.font.style, font_style::italic | font_style::strike_out);
  EXPECT_EQ(h.text, QString(1023, u'T'));
}

// The holder itself may carry more than 1023 characters; the limit shows once the title has been
// through the file.
TEST_F(Settings, LongTextTypedSavedAndReadBackIsCut) {
  fake_holders a;
  start(a);
  a.text = QString(1500, u'x');
  settings::save_settings(path, a);
  fake_holders b;
  start(b);
  EXPECT_EQ(b.text, QString(1023, u'x'));
}

TEST_F(Settings, AFailedSaveLeavesTheOldFileWhole) {
  put("[Font Params]\nText=old\nSize=99\n");
  fake_holders h;
  start(h);
  h.model.font.size = 12;
  // Write permission is taken from the file and not from its folder, so the save has to refuse
  // even where the folder would let it put a new file in place.
  QFile::setPermissions(path, QFile::ReadOwner);
  try {
    settings::save_settings(path, h);
    FAIL() << "the save went through";
  } catch (const platform::error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.toStdString());
  }
  // setPermissions replaces the whole set of rights, so reading is named again along with writing.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(get(), "[Font Params]\nText=old\nSize=99\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"titlora.ini"});
}

// A title's line breaks and backslashes as the file stores them, and read
// back: one line without a backslash byte for byte as before, a single
// backslash kept single wherever it cannot be misread.
TEST_F(Settings, TitlesOfSeveralLinesAndBackslashesReadBackAsSaved) {
  // Both columns are C++ literals, so two backslashes in the source are one in the title or file.
  // A line break is stored as a backslash and n. A title backslash is doubled only before n,
  // another backslash, a line break or the end. Thus two backslashes before "back" are stored as
  // three: the first is doubled, the second stays single.
  const struct {
    const char* title;
    const char* stored;
  } cases[] = {
      {"One line", "One line"},
      {"Two\nlines", "Two\\nlines"},
      {"Three\n\nlines", "Three\\n\\nlines"},  // an empty line between
      {"Trailing\n", "Trailing\\n"},
      {"\nLeading", "\\nLeading"},
      {"C:\\Titles", "C:\\Titles"},         // a lone backslash, as before
      {"a\\nb", "a\\\\nb"},                // a backslash before "n"
      {"two\\\\back", "two\\\\\\back"},    // before a backslash
      {"end\\", "end\\\\"},                // at the end
      {"break\\\nafter", "break\\\\\\nafter"},  // before a line break
  };
  for (const auto& c : cases) {
    fake_holders a;
    // From the second row on this loads the title saved by the row before; the next statement
    // replaces it.
    start(a);
    a.text = QString::fromUtf8(c.title);
    settings::save_settings(path, a);
    // The line ends on both sides pin the whole line, so a stored title with anything extra at its
    // end does not match.
    EXPECT_TRUE(get().contains("\nText=" + QByteArray(c.stored) + "\n")) << c.title << "\n" << get().toStdString();
    fake_holders b;
    start(b);
    EXPECT_EQ(b.text, a.text) << c.stored;
  }
}

// Files written before titles had lines: a backslash before anything but
// "n" or another backslash, or at the end, is the backslash it was.
TEST_F(Settings, OldTitlesWithBackslashesReadAsBefore) {
  // The backslash in "tab\\t" stays a backslash and a t, never a tab. A single one at the end
  // reads as itself, although a save now writes two there, so saving such a title again changes
  // the file but not the title.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\dir\\file", "C:\\dir\\file"}, {"tab\\t", "tab\\t"}, {"end\\", "end\\"}, {"\\", "\\"},
      {"x\\\\\\y", "x\\\\y"},  // an escaped backslash, then a lone one
  };
  for (const auto& [stored, title] : cases) {
    put("[Font Params]\nText=" + QByteArray(stored) + "\n");
    fake_holders h;
    start(h);
    EXPECT_EQ(h.text, QString::fromUtf8(title)) << stored;
  }
}
