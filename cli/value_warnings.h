// The values of --set lines (and jobs' "set", "text") that the settings did
// not take as given. A settings file keeps its quiet rules (a value that is
// no number takes the key's default, one out of range the nearer end, a
// text its first 1023 characters); given on a command line or in a job, the
// same value gets a warning that names the key, the value given and the
// value used.
#pragma once

#include <QList>
#include <QStringList>

#include "cli/options.h"
#include "settings/settings_file.h"

namespace cli {

// The longest text a key holds, in the characters the settings file stores
// (a line break of the title counts as the two characters \n).
inline constexpr qsizetype max_text_length = 1023;

// One warning for each key whose last line in lines gave a value that
// values, the settings after loading, do not hold; in the order of the
// lines.
QStringList value_warnings(const QList<set_line>& lines, const settings::settings_values& values);

}  // namespace cli
