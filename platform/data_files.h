// The program's data files (the help file, the textures, the presets): where
// they are looked for.
//
// In order: the executable's own folder (a build tree, a portable copy, or
// an install that put them beside the executable), then the data folder of
// the prefix the executable is installed in (<prefix>/bin/titlora gives
// <prefix>/share/titlora), then the data folder of the prefix the program
// was built for (CMake's install prefix). A folder is named once, the first
// time it comes.
//
// Paths are returned as they are found; an empty path means none was found.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The folders, each ending in '/', for an executable in program_dir (with
// or without a '/' at its end); only the built-for data folder when
// program_dir is empty.
QStringList data_folders(const QString& program_dir);
// The same for the running executable (platform::program_directory()).
QStringList data_folders();

// The path of the first regular file called name (which may hold folders:
// "textures/Jade.bmp") in folders; empty when none holds one.
QString find_data_file(const QString& name, const QStringList& folders);
QString find_data_file(const QString& name);

// The path, ending in '/', of the first folder called name in folders;
// empty when none holds one.
QString find_data_folder(const QString& name, const QStringList& folders);
QString find_data_folder(const QString& name);

// The picture a fill names. An absolute name is taken as it is; a relative
// one is looked for in the current folder (where a name typed on a command
// line is), then beside the executable, then in the textures folder of each
// data folder. A name found nowhere comes back as it is.
QString find_fill_picture(const QString& name);

}  // namespace platform
