// Where the window keeps titlora.ini (and presets.ini beside it).
//
// - Beside the executable when titlora.ini already exists there, or when the
//   user may create files in that folder: a portable copy, the build tree,
//   an install into ~/.local/bin. This is where the file always was, so every
//   existing setup keeps its settings.
// - Otherwise (an install into /usr/bin) in $XDG_CONFIG_HOME/titlora/, or in
//   ~/.config/titlora/ when the variable is unset, empty or not an absolute
//   path (such a value is to be ignored, says the XDG base directory rule).
//   That folder is made on the first save, by make_settings_folder().
//
// titlora-render reads no settings file of its own: it never asks here.
// Nothing here fails; make_settings_folder() raises platform::error.
#pragma once

#include <functional>

#include <QString>

namespace settings {

struct settings_location {
  QString folder;  // ends in '/': the folder of titlora.ini and presets.ini
  QString file;    // folder + "titlora.ini"
  // True for the folder under the user's configuration home, which may not
  // exist yet; false for the executable's own folder, which always does.
  bool in_config_home = false;

  QString presets_file() const { return folder + QStringLiteral("presets.ini"); }
};

// The environment the rules read, apart from the file system.
struct location_environment {
  QString xdg_config_home;  // $XDG_CONFIG_HOME as set, empty when unset
  QString home;             // the user's home folder
  // Whether the user may create a file in a folder; the tests replace it.
  std::function<bool(const QString& folder)> folder_writable;
};

// XDG_CONFIG_HOME and HOME of this process (the home from the password
// database when HOME is unset), and folder_is_writable().
location_environment process_environment();

// True when this process may create a file in folder: write and search
// rights for its effective user and capabilities, on a file system mounted
// for writing. False for a missing folder.
bool folder_is_writable(const QString& folder);

// The location by the rules above, for the executable's folder program_dir
// (with or without a '/' at its end, as platform::program_directory() gives;
// an empty one, for an executable whose folder is unknown, gives the
// configuration home).
settings_location locate_settings(const QString& program_dir, const location_environment& env);
settings_location locate_settings(const QString& program_dir);

// Makes the folder of a location under the configuration home, with its
// missing parents, each with rights for the user alone (0700); does nothing
// for a folder beside the executable or one that exists. Raises
// platform::error "Unable to write to <file>" when it cannot, the message a
// save that fails gives, so that the window's close offers the same way out.
void make_settings_folder(const settings_location& where);

}  // namespace settings
