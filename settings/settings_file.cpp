#include "settings/settings_file.h"

#include <algorithm>

#include "platform/ini_file.h"

namespace settings {

namespace {

using platform::fsBold;
using platform::fsItalic;
using platform::fsStrikeOut;
using platform::fsUnderline;
using h_t = t_settings_holders;

// Integers are stored in signed decimal, flags as "1" and "0", texts as they
// are.
enum class e_kind { integer, flag, text };

// A value on its way between the file and a holder: number for integers and
// flags (0 or 1), text for texts.
struct t_value {
  int number = 0;
  QString text;
};

struct t_default {
  int number = 0;
  const char* text = "";
  int (*of_screen)(QSize) = nullptr;  // a default that depends on the screen
};

struct t_row {
  const char* section;
  const char* key;
  e_kind kind;
  t_default fallback;
  void (*load)(h_t&, const t_value&);
  t_value (*save)(h_t&);
  bool placement = false;  // read only while the window is in the normal state
};

t_value num(int v) { return {v, {}}; }
t_value flag(bool v) { return {v ? 1 : 0, {}}; }
t_value txt(const QString& v) { return {0, v}; }

// The one order in which the keys are read and written.
const t_row rows[] = {
    // A state the program never writes shows the window normal.
    {"Window", "State", e_kind::integer, {0},
     [](h_t& h, const t_value& v) { h.set_window_state(v.number >= 0 && v.number <= 2 ? v.number : 0); },
     [](h_t& h) { return num(h.window_state()); }},
    {"Window", "X", e_kind::integer, {15},
     [](h_t& h, const t_value& v) { h.set_window_left(v.number); },
     [](h_t& h) { return num(h.window_bounds().left()); }, true},
    {"Window", "Y", e_kind::integer, {15},
     [](h_t& h, const t_value& v) { h.set_window_top(v.number); },
     [](h_t& h) { return num(h.window_bounds().top()); }, true},
    {"Window", "Size X", e_kind::integer, {.of_screen = [](QSize s) { return s.width() - 30; }},
     [](h_t& h, const t_value& v) { h.set_window_width(v.number); },
     [](h_t& h) { return num(h.window_bounds().width()); }, true},
    {"Window", "Size Y", e_kind::integer, {.of_screen = [](QSize s) { return s.height() - 30; }},
     [](h_t& h, const t_value& v) { h.set_window_height(v.number); },
     [](h_t& h) { return num(h.window_bounds().height()); }, true},

    {"Fill Params", "Background Colr Value", e_kind::integer, {0xC0C0C0},
     [](h_t& h, const t_value& v) { h.params().background_color = v.number; },
     [](h_t& h) { return num(h.params().background_color); }},
    {"Fill Params", "Inside Plain Colr", e_kind::flag, {1},
     [](h_t& h, const t_value& v) { h.params().inside_plain.set_checked(v.number != 0); },
     [](h_t& h) { return flag(h.params().inside_plain.checked()); }},
    // The Bitmap button, which is not stored, takes the opposite of Plain.
    {"Fill Params", "Inside Colr Value", e_kind::integer, {0x00FFFF},
     [](h_t& h, const t_value& v) {
       auto& p = h.params();
       p.inside_color = v.number;
       p.inside_bmp.set_checked(!p.inside_plain.checked());
     },
     [](h_t& h) { return num(h.params().inside_color); }},
    {"Fill Params", "Inside Bitmap", e_kind::text, {0, "Jade.bmp"},
     [](h_t& h, const t_value& v) { h.params().inside_bitmap = v.text; },
     [](h_t& h) { return txt(h.params().inside_bitmap); }},
    // Tile sizes below 1 are kept; the render samples them as 1.
    {"Fill Params", "Inside Bitmap Width", e_kind::integer, {10},
     [](h_t& h, const t_value& v) { h.params().inside_tile_width = v.number; },
     [](h_t& h) { return num(h.params().inside_tile_width); }},
    {"Fill Params", "Inside Bitmap Height", e_kind::integer, {10},
     [](h_t& h, const t_value& v) { h.params().inside_tile_height = v.number; },
     [](h_t& h) { return num(h.params().inside_tile_height); }},
    {"Fill Params", "Outside Plain Colr", e_kind::flag, {1},
     [](h_t& h, const t_value& v) { h.params().outside_plain.set_checked(v.number != 0); },
     [](h_t& h) { return flag(h.params().outside_plain.checked()); }},
    {"Fill Params", "Outside Colr Value", e_kind::integer, {0x0000FF},
     [](h_t& h, const t_value& v) {
       auto& p = h.params();
       p.outside_color = v.number;
       p.outside_bmp.set_checked(!p.outside_plain.checked());
     },
     [](h_t& h) { return num(h.params().outside_color); }},
    {"Fill Params", "Outside Bitmap", e_kind::text, {0, "Marble.bmp"},
     [](h_t& h, const t_value& v) { h.params().outside_bitmap = v.text; },
     [](h_t& h) { return txt(h.params().outside_bitmap); }},
    {"Fill Params", "Outside Bitmap Width", e_kind::integer, {10},
     [](h_t& h, const t_value& v) { h.params().outside_tile_width = v.number; },
     [](h_t& h) { return num(h.params().outside_tile_width); }},
    {"Fill Params", "Outside Bitmap Height", e_kind::integer, {10},
     [](h_t& h, const t_value& v) { h.params().outside_tile_height = v.number; },
     [](h_t& h) { return num(h.params().outside_tile_height); }},
    // The Tot Width bar spans 4..32 and max_edge_width is its position + 1;
    // a hand-edited value outside 5..33 would leave the two apart, or give the
    // width bars a maximum below 0.
    {"Fill Params", "Max Edge Width", e_kind::integer, {13},
     [](h_t& h, const t_value& v) { h.params().max_edge_width = std::clamp(v.number, 5, 33); },
     [](h_t& h) { return num(h.params().max_edge_width); }},
    // The bars clamp to their range and run their change handlers, which
    // couple the two widths with the max_edge_width just read.
    {"Fill Params", "Transition Width", e_kind::integer, {0},
     [](h_t& h, const t_value& v) { h.params().trans.set_position(v.number); },
     [](h_t& h) { return num(h.params().trans.position()); }},
    {"Fill Params", "Outside Width", e_kind::integer, {1},
     [](h_t& h, const t_value& v) { h.params().outside.set_position(v.number); },
     [](h_t& h) { return num(h.params().outside.position()); }},
    {"Fill Params", "Shadowing", e_kind::flag, {1},
     [](h_t& h, const t_value& v) { h.params().shadowing = v.number != 0; },
     [](h_t& h) { return flag(h.params().shadowing); }},
    {"Fill Params", "Shadow X", e_kind::integer, {4},
     [](h_t& h, const t_value& v) { h.params().x.set_position(v.number); },
     [](h_t& h) { return num(h.params().x.position()); }},
    {"Fill Params", "Shadow Y", e_kind::integer, {4},
     [](h_t& h, const t_value& v) { h.params().y.set_position(v.number); },
     [](h_t& h) { return num(h.params().y.position()); }},
    {"Fill Params", "Shadow Colr Value", e_kind::integer, {0x808080},
     [](h_t& h, const t_value& v) { h.params().shadow_color = v.number; },
     [](h_t& h) { return num(h.params().shadow_color); }},
    {"Fill Params", "Diffusion", e_kind::integer, {0},
     [](h_t& h, const t_value& v) { h.params().diffusion.set_position(v.number); },
     [](h_t& h) { return num(h.params().diffusion.position()); }},

    {"Font Params", "Text", e_kind::text, {0, "Titlora!"},
     [](h_t& h, const t_value& v) { h.set_text(v.text); },
     [](h_t& h) { return txt(h.text()); }},
    {"Font Params", "Colr", e_kind::integer, {0},
     [](h_t& h, const t_value& v) { h.params().font.color = v.number; },
     [](h_t& h) { return num(h.params().font.color); }},
    // The name is kept whole: a family name cut short names another face, or
    // none. An empty name leaves the current one.
    {"Font Params", "Name", e_kind::text, {0, "Arial"},
     [](h_t& h, const t_value& v) {
       if (!v.text.isEmpty()) h.params().font.name = v.text;
     },
     [](h_t& h) { return txt(h.params().font.name); }},
    {"Font Params", "Size", e_kind::integer, {36},
     [](h_t& h, const t_value& v) { h.params().font.size = v.number; },
     [](h_t& h) { return num(h.params().font.size); }},
    // The style starts afresh with Bold; the other flags are added to it.
    {"Font Params", "Bold", e_kind::flag, {0},
     [](h_t& h, const t_value& v) { h.params().font.style = v.number ? fsBold : 0; },
     [](h_t& h) { return flag(h.params().font.style & fsBold); }},
    {"Font Params", "Italic", e_kind::flag, {0},
     [](h_t& h, const t_value& v) { h.params().font.style |= v.number ? fsItalic : 0; },
     [](h_t& h) { return flag(h.params().font.style & fsItalic); }},
    {"Font Params", "Underline", e_kind::flag, {0},
     [](h_t& h, const t_value& v) { h.params().font.style |= v.number ? fsUnderline : 0; },
     [](h_t& h) { return flag(h.params().font.style & fsUnderline); }},
    {"Font Params", "Strikeout", e_kind::flag, {0},
     [](h_t& h, const t_value& v) { h.params().font.style |= v.number ? fsStrikeOut : 0; },
     [](h_t& h) { return flag(h.params().font.style & fsStrikeOut); }},
};

t_value read_row(const platform::t_ini_file& ini, const t_row& r, const h_t& h) {
  const QString section = QString::fromLatin1(r.section), key = QString::fromLatin1(r.key);
  const int fallback = r.fallback.of_screen ? r.fallback.of_screen(h.screen_size()) : r.fallback.number;
  switch (r.kind) {
    case e_kind::integer: return num(ini.read_integer(section, key, fallback));
    case e_kind::flag: return flag(ini.read_bool(section, key, fallback != 0));
    case e_kind::text: break;
  }
  return txt(ini.read_string(section, key, QString::fromLatin1(r.fallback.text)));
}

void write_rows(platform::t_ini_writer& out, h_t& h) {
  for (const t_row& r : rows) {
    const QString section = QString::fromLatin1(r.section), key = QString::fromLatin1(r.key);
    const t_value v = r.save(h);
    switch (r.kind) {
      case e_kind::integer: out.write_integer(section, key, v.number); break;
      case e_kind::flag: out.write_bool(section, key, v.number != 0); break;
      case e_kind::text: out.write_string(section, key, v.text); break;
    }
  }
}

}  // namespace

void load_settings(const QString& path, t_settings_holders& h) {
  const platform::t_ini_file ini(path);
  for (const t_row& r : rows) {
    if (r.placement && h.window_state() != 0) continue;
    r.load(h, read_row(ini, r, h));
  }
}

void save_settings(const QString& path, t_settings_holders& h) {
  platform::t_ini_file ini(path);
  platform::t_ini_text text = ini.text_for_writing();
  write_rows(text, h);
  ini.replace(text);
}

QString settings_text(t_settings_holders& h) {
  platform::t_ini_text text;
  write_rows(text, h);
  return QString::fromUtf8(text.bytes());
}

}  // namespace settings
