// Presets: named looks made of the fill settings ("[Fill Params]") and the
// styles ("[Style Params]"), never the text, the font or the window. The
// layout of the title's lines ("Align", "Line Spacing", "Letter Spacing" of
// "[Style Params]") belongs to the text and is no part of a preset either.
//
// - A presets file is an ini file with one section per preset, named as the
//   preset, whose keys are those of the two sections of the settings file,
//   written and read as there (the key names of the two sections differ, so
//   one section holds both). A key a preset leaves out takes its default,
//   so that every preset is a complete look whatever was held before.
// - The built-in presets are part of the program (a resource made from
//   resources/presets/builtin.ini); the user's live in presets.ini beside
//   titlora.ini. Names match without regard to case, as section names do;
//   a built-in name always means the built-in preset, and the user's
//   presets are listed after the built-ins.
// - A user's file is read under the settings file's rules
//   (platform::read_ini_text): a missing or unreadable file, a pipe or a
//   device holds no presets; a larger one counts up to its first 16 MiB;
//   UTF-16 reads as its text. Of its sections only those with a usable name
//   (valid_preset_name) count, the first max_user_presets of them.
// - Saving and deleting rewrite the file whole through platform::ini_file:
//   a failure, or a kill part way, leaves the old file as it was. Both raise
//   platform::error "Unable to write to <path>" when the file cannot be
//   read whole or written; save_user_preset raises platform::error with the
//   reason for a name that cannot be one.
#pragma once

#include <optional>

#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/ini_file.h"
#include "settings/settings_file.h"

namespace settings {

// The most user presets that count: a menu of them must stay usable.
inline constexpr int max_user_presets = 1000;
// The longest name a preset may have, in characters.
inline constexpr int max_preset_name = 64;

// One preset: its name as listed and the section that holds its keys.
struct preset {
  QString name;
  bool built_in = false;
  platform::ini_text keys;  // the preset's keys in sections "Fill Params" and "Style Params"
};

// The built-in presets' names, in the order they are offered.
QStringList built_in_preset_names();

// The names of the user's presets in the file at path, in the file's order,
// without those named as a built-in one or as an earlier section.
QStringList user_preset_names(const QString& path);

// Every name a preset can be asked for by: the built-ins, then the user's.
QStringList preset_names(const QString& user_path);

// The preset called name (a built-in first, then the user's file at
// user_path; an empty path reads no file); nothing when there is none.
std::optional<preset> find_preset(const QString& name, const QString& user_path);

// An empty text when name can be a user preset's name, else why not: empty
// or longer than max_preset_name, blanks at its ends, a control character
// or a square bracket (the section's own marks), or a built-in's name.
QString preset_name_problem(const QString& name);
inline bool valid_preset_name(const QString& name) { return preset_name_problem(name).isEmpty(); }

// Writes every fill and style key of p into the settings text ini, as a
// settings file holding the preset's sections would read: what the preset
// leaves out is written as its default. The other sections are untouched.
void overlay_preset(platform::ini_text& ini, const preset& p);

// Applies p to v as loading a settings file with p's fill and style keys
// would, whatever v held before: the fills and styles change, the text, the
// font and every key of the window keep their values, and the bars are
// brought in line.
void apply_preset(const preset& p, settings_values& v);

// Saves the fill and style settings of v as the user preset name in the
// file at path, replacing a user preset of that name (in any case) whole.
void save_user_preset(const QString& path, const QString& name, const settings_values& v);

// Removes the user preset name (every section of that name) from the file
// at path; false when the file holds none, which then is not written.
bool delete_user_preset(const QString& path, const QString& name);

}  // namespace settings
