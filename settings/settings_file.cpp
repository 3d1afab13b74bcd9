/*
 * Maps the program's settings to ini keys and back through one table, in which each entry names a
 * key, its default and the functions that load and save it. Loading passes a value from read_row
 * to the entry's load function; saving passes the save function's value through write_rows to an
 * ini_writer. The style section follows the table in both directions through callbacks. Table
 * order matters on loading, as some entries use what earlier ones have just put into the holder.
 * Titles with line breaks are escaped so that they fit on one stored line.
 */
#include "settings/settings_file.h"

#include <algorithm>

#include "platform/ini_file.h"

namespace settings {

namespace {

namespace font_style = platform::font_style;
using h_t = settings_values;

// Integers are stored in signed decimal, flags as "1" and "0", texts as they
// are.
using e_kind = key_kind;

// A value on its way between the file and a holder: number for integers and
// flags (0 or 1), text for texts.
struct row_value {
  int number = 0;
  QString text;
};

// What a row takes when its key is missing. A row fills in only the parts its kind needs, such as
// {13} for an integer or {0, "Jade.bmp"} for a text.
struct key_default {
  int number = 0;
  // Decoded as Latin-1 by read_row, so a default with characters beyond that set cannot be given
  // here.
  const char* text = "";
  int (*of_screen)(QSize) = nullptr;  // a default that depends on the screen
};

// One key and how it moves between the file and the holder. The lambdas in the table capture
// nothing, which lets them convert to these plain function pointers; whatever a load needs besides
// its own value must already be in the holder.
struct key_row {
  const char* section;
  const char* key;
  e_kind kind;
  key_default fallback;
  // Receives the default when the key is missing, so it cannot tell a missing key from one stored
  // at its default.
  void (*load)(h_t&, const row_value&);
  row_value (*save)(const h_t&);
  bool placement = false;  // read only while the window is in the normal state
  // Written only when this holds (null: always), so that a file of a
  // program that never used it stays as it was.
  bool (*written)(const h_t&) = nullptr;
};

// Decides for all three Style Dialog rows. Having such a condition also keeps a row out of
// setting_keys.
bool style_dialog_moved(const h_t& h) { return h.style_dialog.moved; }

// Each of the three helpers fills one half of the pair and leaves the other 0 or empty; the row's
// kind decides which half is used.
row_value num(int v) { return {v, {}}; }
// The bool parameter turns any nonzero int into true first, so a mask such as style &
// font_style::italic is stored as 1 whatever the value of its bit.
row_value flag(bool v) { return {v ? 1 : 0, {}}; }
row_value txt(const QString& v) { return {0, v}; }

// The one order in which the keys are read and written.
const key_row rows[] = {
    // A state the program never writes shows the window normal.
    {"Window", "State", e_kind::integer, {0},
     [](h_t& h, const row_value& v) { h.window.state = v.number >= 0 && v.number <= 2 ? v.number : 0; },
     [](const h_t& h) { return num(h.window.state); }},
    {"Window", "X", e_kind::integer, {15},
     [](h_t& h, const row_value& v) { h.window.left = v.number; },
     [](const h_t& h) { return num(h.window.left); }, true},
    {"Window", "Y", e_kind::integer, {15},
     [](h_t& h, const row_value& v) { h.window.top = v.number; },
     [](const h_t& h) { return num(h.window.top); }, true},
    {"Window", "Size X", e_kind::integer, {.of_screen = [](QSize s) { return s.width() - 30; }},
     [](h_t& h, const row_value& v) { h.window.width = v.number; },
     [](const h_t& h) { return num(h.window.width); }, true},
    {"Window", "Size Y", e_kind::integer, {.of_screen = [](QSize s) { return s.height() - 30; }},
     [](h_t& h, const row_value& v) { h.window.height = v.number; },
     [](const h_t& h) { return num(h.window.height); }, true},
    // Added after the first release: a file without them crops nothing and
    // renders only on Render.
    {"Window", "Crop to Title", e_kind::flag, {0},
     [](h_t& h, const row_value& v) { h.crop_to_title = v.number != 0; },
     [](const h_t& h) { return flag(h.crop_to_title); }},
    {"Window", "Live Preview", e_kind::flag, {0},
     [](h_t& h, const row_value& v) { h.live_preview = v.number != 0; },
     [](const h_t& h) { return flag(h.live_preview); }},
    // Where the Style dialog was moved to, once it has been.
    {"Window", "Style Dialog Moved", e_kind::flag, {0},
     [](h_t& h, const row_value& v) { h.style_dialog.moved = v.number != 0; },
     [](const h_t& h) { return flag(h.style_dialog.moved); }, false, style_dialog_moved},
    {"Window", "Style Dialog X", e_kind::integer, {0},
     [](h_t& h, const row_value& v) { h.style_dialog.left = v.number; },
     [](const h_t& h) { return num(h.style_dialog.left); }, false, style_dialog_moved},
    {"Window", "Style Dialog Y", e_kind::integer, {0},
     [](h_t& h, const row_value& v) { h.style_dialog.top = v.number; },
     [](const h_t& h) { return num(h.style_dialog.top); }, false, style_dialog_moved},

    {"Fill Params", "Background Colr Value", e_kind::integer, {0xC0C0C0},
     [](h_t& h, const row_value& v) { h.model.background_color = v.number; },
     [](const h_t& h) { return num(h.model.background_color); }},
    {"Fill Params", "Inside Plain Colr", e_kind::flag, {1},
     [](h_t& h, const row_value& v) { h.model.inside_plain.set_checked(v.number != 0); },
     [](const h_t& h) { return flag(h.model.inside_plain.checked()); }},
    // The Bitmap button, which is not stored, takes the opposite of Plain.
    {"Fill Params", "Inside Colr Value", e_kind::integer, {0x00FFFF},
     [](h_t& h, const row_value& v) {
       auto& p = h.model;
       p.inside_color = v.number;
       // Needs the Inside Plain Colr row to have run already: a stored 0 there leaves inside_plain
       // unchecked, and the Bitmap button is checked here.
       p.inside_bmp.set_checked(!p.inside_plain.checked());
     },
     [](const h_t& h) { return num(h.model.inside_color); }},
    {"Fill Params", "Inside Bitmap", e_kind::text, {0, "Jade.bmp"},
     [](h_t& h, const row_value& v) { h.model.inside_bitmap = v.text; },
     [](const h_t& h) { return txt(h.model.inside_bitmap); }},
    // Tile sizes below 1 are kept; the render samples them as 1.
    {"Fill Params", "Inside Bitmap Width", e_kind::integer, {10},
     [](h_t& h, const row_value& v) { h.model.inside_tile_width = v.number; },
     [](const h_t& h) { return num(h.model.inside_tile_width); }},
    {"Fill Params", "Inside Bitmap Height", e_kind::integer, {10},
     [](h_t& h, const row_value& v) { h.model.inside_tile_height = v.number; },
     [](const h_t& h) { return num(h.model.inside_tile_height); }},
    {"Fill Params", "Outside Plain Colr", e_kind::flag, {1},
     [](h_t& h, const row_value& v) { h.model.outside_plain.set_checked(v.number != 0); },
     [](const h_t& h) { return flag(h.model.outside_plain.checked()); }},
    {"Fill Params", "Outside Colr Value", e_kind::integer, {0x0000FF},
     [](h_t& h, const row_value& v) {
       auto& p = h.model;
       p.outside_color = v.number;
       // Depends in the same way on the Outside Plain Colr row coming earlier in the table.
       p.outside_bmp.set_checked(!p.outside_plain.checked());
     },
     [](const h_t& h) { return num(h.model.outside_color); }},
    {"Fill Params", "Outside Bitmap", e_kind::text, {0, "Marble.bmp"},
     [](h_t& h, const row_value& v) { h.model.outside_bitmap = v.text; },
     [](const h_t& h) { return txt(h.model.outside_bitmap); }},
    {"Fill Params", "Outside Bitmap Width", e_kind::integer, {10},
     [](h_t& h, const row_value& v) { h.model.outside_tile_width = v.number; },
     [](const h_t& h) { return num(h.model.outside_tile_width); }},
    {"Fill Params", "Outside Bitmap Height", e_kind::integer, {10},
     [](h_t& h, const row_value& v) { h.model.outside_tile_height = v.number; },
     [](const h_t& h) { return num(h.model.outside_tile_height); }},
    // The Tot Width bar spans 4..32 and max_edge_width is its position + 1;
    // a hand-edited value outside 5..33 would leave the two apart, or give the
    // width bars a maximum below 0.
    {"Fill Params", "Max Edge Width", e_kind::integer, {13},
     [](h_t& h, const row_value& v) { h.model.max_edge_width = std::clamp(v.number, 5, 33); },
     [](const h_t& h) { return num(h.model.max_edge_width); }},
    // The bars clamp to their range and run their change handlers, which
    // couple the two widths with the max_edge_width just read.
    {"Fill Params", "Transition Width", e_kind::integer, {0},
     [](h_t& h, const row_value& v) { h.model.trans.set_position(v.number); },
     [](const h_t& h) { return num(h.model.trans.position()); }},
    {"Fill Params", "Outside Width", e_kind::integer, {1},
     [](h_t& h, const row_value& v) { h.model.outside.set_position(v.number); },
     [](const h_t& h) { return num(h.model.outside.position()); }},
    {"Fill Params", "Shadowing", e_kind::flag, {1},
     [](h_t& h, const row_value& v) { h.model.shadowing = v.number != 0; },
     [](const h_t& h) { return flag(h.model.shadowing); }},
    {"Fill Params", "Shadow X", e_kind::integer, {4},
     [](h_t& h, const row_value& v) { h.model.x.set_position(v.number); },
     [](const h_t& h) { return num(h.model.x.position()); }},
    {"Fill Params", "Shadow Y", e_kind::integer, {4},
     [](h_t& h, const row_value& v) { h.model.y.set_position(v.number); },
     [](const h_t& h) { return num(h.model.y.position()); }},
    {"Fill Params", "Shadow Colr Value", e_kind::integer, {0x808080},
     [](h_t& h, const row_value& v) { h.model.shadow_color = v.number; },
     [](const h_t& h) { return num(h.model.shadow_color); }},
    {"Fill Params", "Diffusion", e_kind::integer, {0},
     [](h_t& h, const row_value& v) { h.model.diffusion.set_position(v.number); },
     [](const h_t& h) { return num(h.model.diffusion.position()); }},

    {"Font Params", "Text", e_kind::text, {0, "Titlora!"},
     [](h_t& h, const row_value& v) { h.text = title_of_stored(v.text); },
     [](const h_t& h) { return txt(stored_title(h.text)); }},
    {"Font Params", "Colr", e_kind::integer, {0},
     [](h_t& h, const row_value& v) { h.model.font.color = v.number; },
     [](const h_t& h) { return num(h.model.font.color); }},
    // The name is kept whole: a family name cut short names another face, or
    // none. An empty name leaves the current one.
    {"Font Params", "Name", e_kind::text, {0, "Arial"},
     [](h_t& h, const row_value& v) {
       if (!v.text.isEmpty()) h.model.font.name = v.text;
     },
     [](const h_t& h) { return txt(h.model.font.name); }},
    {"Font Params", "Size", e_kind::integer, {36},
     [](h_t& h, const row_value& v) { h.model.font.size = v.number; },
     [](const h_t& h) { return num(h.model.font.size); }},
    // The style starts afresh with Bold; the other flags are added to it.
    {"Font Params", "Bold", e_kind::flag, {0},
     [](h_t& h, const row_value& v) { h.model.font.style = v.number ? font_style::bold : 0; },
     [](const h_t& h) { return flag(h.model.font.style & font_style::bold); }},
    {"Font Params", "Italic", e_kind::flag, {0},
     [](h_t& h, const row_value& v) { h.model.font.style |= v.number ? font_style::italic : 0; },
     [](const h_t& h) { return flag(h.model.font.style & font_style::italic); }},
    {"Font Params", "Underline", e_kind::flag, {0},
     [](h_t& h, const row_value& v) { h.model.font.style |= v.number ? font_style::underline : 0; },
     [](const h_t& h) { return flag(h.model.font.style & font_style::underline); }},
    {"Font Params", "Strikeout", e_kind::flag, {0},
     [](h_t& h, const row_value& v) { h.model.font.style |= v.number ? font_style::strike_out : 0; },
     [](const h_t& h) { return flag(h.model.font.style & font_style::strike_out); }},
};

// Reads one row's value by its kind and falls back to the row's default. The result goes to the
// load function unchecked; ranges are the business of that function or of the bar it sets.
row_value read_row(const platform::ini_text& ini, const key_row& r, QSize screen) {
  const QString section = QString::fromLatin1(r.section), key = QString::fromLatin1(r.key);
  // A screen-dependent default wins over the fixed number: on a screen 1024 wide, Size X falls
  // back to 994.
  const int fallback = r.fallback.of_screen ? r.fallback.of_screen(screen) : r.fallback.number;
  switch (r.kind) {
    case e_kind::integer: return num(ini.read_integer(section, key, fallback));
    case e_kind::flag: return flag(ini.read_bool(section, key, fallback != 0));
    case e_kind::text: break;
  }
  // Reached for texts only, as the other kinds return inside the switch.
  return txt(ini.read_string(section, key, QString::fromLatin1(r.fallback.text)));
}

// Sends the rows to out in table order, then the styles. Placement rows are written whatever the
// window's state; only loading skips them.
void write_rows(platform::ini_writer& out, const h_t& h) {
  for (const key_row& r : rows) {
    // A skipped row makes no call, so a value that out already holds under that key stays as it
    // is.
    if (r.written && !r.written(h)) continue;
    const QString section = QString::fromLatin1(r.section), key = QString::fromLatin1(r.key);
    const row_value v = r.save(h);
    switch (r.kind) {
      case e_kind::integer: out.write_integer(section, key, v.number); break;
      case e_kind::flag: out.write_bool(section, key, v.number != 0); break;
      case e_kind::text: out.write_string(section, key, v.text); break;
    }
  }
  const QString section = QString::fromLatin1(style_section);
  // write_style_params chooses the keys and their order; the callbacks add the section and pick
  // the integer or the text call.
  write_style_params(
      h.style, [&](const QString& key, int value) { out.write_integer(section, key, value); },
      [&](const QString& key, const QString& text) { out.write_string(section, key, text); });
}

}  // namespace

// Turns a title into one line that title_of_stored reads back as the same title. A line break
// becomes a backslash and an n, and a backslash is doubled only where it could be misread, so most
// titles with backslashes are stored as typed.
QString stored_title(const QString& title) {
  QString out;
  out.reserve(title.size());
  for (qsizetype i = 0; i < title.size(); ++i) {
    const QChar c = title[i];
    if (c == u'\n') {
      out += QStringLiteral("\\n");
      continue;
    }
    out += c;
    if (c != u'\\') continue;
    // At the end of the title a backslash stands in for the next character, so a trailing
    // backslash is doubled too; it reads back as one.
    const QChar next = i + 1 < title.size() ? title[i + 1] : QChar(u'\\');
    // "C:\new" is stored as "C:\\new", as its "\n" would otherwise come back as a line break,
    // while "a\b" stays as it is. A real line break counts as well, since it is about to be
    // written with a backslash of its own.
    if (next == u'n' || next == u'\\' || next == u'\n') out += u'\\';
  }
  return out;
}

// The reverse of stored_title, working from left to right in pairs. A backslash before any
// character other than n or a backslash is kept as it stands, so text that was never escaped
// mostly reads unchanged.
QString title_of_stored(const QString& stored) {
  QString out;
  out.reserve(stored.size());
  for (qsizetype i = 0; i < stored.size(); ++i) {
    const QChar c = stored[i];
    // The null character stands for the end, so a lone backslash there matches neither pair and is
    // kept.
    const QChar next = i + 1 < stored.size() ? stored[i + 1] : QChar();
    if (c == u'\\' && next == u'n') {
      out += u'\n';
      ++i;
    } else {
      out += c;
      // Skips the second backslash of a pair, so that it cannot start a new pair: in "\\n" the n
      // stays a letter.
      if (c == u'\\' && next == u'\\') ++i;
    }
  }
  return out;
}

// The keys that are written unconditionally, in the order write_rows uses. The list is built on
// the first call and then shared; presets.cpp picks a preset's keys from it.
const QList<setting_key>& setting_keys() {
  static const QList<setting_key> keys = [] {
    QList<setting_key> k;
    // Rows with a written condition are left out, since a settings text need not hold them.
    for (const key_row& r : rows)
      if (!r.written) k.push_back({QString::fromLatin1(r.section), QString::fromLatin1(r.key), r.kind});
    for (const style_row& r : style_rows())
      k.push_back({QString::fromLatin1(style_section), QString::fromLatin1(r.key), key_kind::integer});
    for (const style_text_row& r : style_text_rows())
      k.push_back({QString::fromLatin1(style_section), QString::fromLatin1(r.key), key_kind::text});
    return k;
  }();
  return keys;
}

// Loads each row in table order, then the styles. A missing key does not leave the old value alone
// but loads its default, so an empty text resets most of v. The width bars still clamp to whatever
// maxima v arrives with, so a caller reusing a holder widens them first, as apply_preset does.
void load_settings(const platform::ini_text& ini, settings_values& v, QSize screen) {
  for (const key_row& r : rows) {
    // The state tested is the one just loaded, as Window State is the first row. With a stored
    // state of 2, the position and size in v stay as they were.
    if (r.placement && v.window.state != 0) continue;
    r.load(v, read_row(ini, r, screen));
  }
  const QString section = QString::fromLatin1(style_section);
  // Returns nothing for a missing key, rather than an empty text, so that the two can be told
  // apart.
  read_style_params(v.style, [&](const QString& key) -> std::optional<QString> {
    if (!ini.value(section, key)) return std::nullopt;
    return ini.read_string(section, key, QString());
  });
}

void load_settings(const QString& path, settings_values& v, QSize screen) {
  load_settings(platform::read_ini_text(path), v, screen);
}

// Writes the rows over the file's present text instead of starting afresh, so keys and sections
// that no row or style names are carried along. The file gets the result in one replace at the
// end.
void save_settings(const QString& path, const settings_values& v) {
  platform::ini_file ini(path);
  platform::ini_text text = ini.text_for_writing();
  write_rows(text, v);
  ini.replace(text);
}

// Starts from an empty text, so the result holds only what write_rows puts there, encoded as UTF-8
// and decoded again here. Presets use it to get the defaults and the current values in the form a
// file would have.
QString settings_text(const settings_values& v) {
  platform::ini_text text;
  write_rows(text, v);
  return QString::fromUtf8(text.bytes());
}

// Gives other kinds of ini_writer the same keys, order and conditions as a saved file.
void write_settings(platform::ini_writer& out, const settings_values& v) { write_rows(out, v); }

}  // namespace settings
