// The settings file: every effect parameter, the text, the font and the
// window's state, place, size and options, in three sections ("Window", "Fill Params",
// "Font Params") of one ini file, and the styles in a fourth ("Style
// Params"). Every key has a default, so a missing file,
// section or key, or a value that is not a number where one is expected, is
// never an error.
//
// The same rows read a file on disk and an ini text in memory, and one
// plain holder takes what they read: the window shows it, the headless
// renderer uses it as it is.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include "platform/ini_file.h"
#include "settings/effect_model.h"
#include "settings/style_params.h"

namespace settings {

// The window's state, place and size as stored: the bounds that a restore
// puts back.
struct window_placement {
  int state = 0;  // 0 normal, 1 minimised, 2 maximised
  int left = 15, top = 15, width = 0, height = 0;
};

// Everything the settings file holds.
struct settings_values {
  effect_model model;
  style_params style;
  window_placement window;
  QString text;
  // File > Crop to Title: Save As and Copy write the title's bounds.
  bool crop_to_title = false;
  // Effects > Live Preview: every change renders again.
  bool live_preview = false;
  // Where the Style dialog was moved to; not moved, it opens beside the
  // main window.
  struct dialog_place {
    bool moved = false;
    int left = 0, top = 0;
  } style_dialog;
};

// One key of the file, in the fixed order in which keys are read and
// written: every key that each file holds (the Style dialog's place, which
// only a window that moved it writes, is not among them).
enum class key_kind { integer, flag, text };
struct setting_key {
  QString section, key;
  key_kind kind;
};
const QList<setting_key>& setting_keys();

// Reads every key in its fixed order and puts each value into its holder at
// once, so that the bars' change rules run as the values arrive. The
// placement is read only when the stored state leaves the window normal;
// otherwise it keeps what it held. The sizes' defaults come from the
// screen's size. A "Max Edge Width" outside 5..33 is taken to the nearer
// end. Never fails.
void load_settings(const platform::ini_text& ini, settings_values& v, QSize screen);
// The same from the file at path (read once; missing or unreadable: every
// key takes its default).
void load_settings(const QString& path, settings_values& v, QSize screen);

// Writes all 33 keys and the styles' in the same order into the file's text, and the file
// once: a failed save, or one killed part way, leaves the old file as it
// was. Raises platform::error "Unable to write to <path>" when the file
// cannot be written.
void save_settings(const QString& path, const settings_values& v);

// The text a save into a new file would write.
QString settings_text(const settings_values& v);
// Every key with its value, as a save writes them and in the same order,
// to out (the render server hashes them without building the text).
void write_settings(platform::ini_writer& out, const settings_values& v);

// The title as "Font Params/Text" stores it: a line break as the two
// characters \n, and a backslash as \\ wherever a single one would read back
// as something else (before an "n" or a backslash, or at the end). Any other
// backslash stays single, so that a title of one line is stored as files
// have always held it unless it would be misread.
QString stored_title(const QString& title);
// The title a stored text stands for: \n a line break, \\ a backslash, and a
// backslash before anything else, or at the end, the backslash it always
// was. A line break in the title is "\n" (a "\r" before it stays a "\r").
QString title_of_stored(const QString& stored);

}  // namespace settings
