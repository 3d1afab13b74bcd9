#include "cli/value_warnings.h"

#include <QSet>

#include "platform/ini_file.h"

namespace cli {

namespace {

const settings::setting_key* key_named(const QString& section, const QString& key) {
  for (const settings::setting_key& k : settings::setting_keys())
    if (k.section.compare(section, Qt::CaseInsensitive) == 0 && k.key.compare(key, Qt::CaseInsensitive) == 0)
      return &k;
  return nullptr;
}

// The value as the settings file reads it back: blanks at its ends and a
// pair of quotes around it dropped, a line break turned into a space.
QString as_read(const set_line& line) {
  platform::ini_text one;
  one.write_string(line.section, line.key, line.value);
  return one.value(line.section, line.key).value_or(QString());
}

QString quoted(const QString& v) { return u'\'' + v + u'\''; }

// Why key holds used and not what line gave, or nothing when it holds that.
QString warning_for(const settings::setting_key& key, const set_line& line, const QString& used) {
  const QString name = key.section + u'/' + key.key;
  const QString given = as_read(line);
  if (key.kind == settings::key_kind::text) {
    if (used == line.value) return {};
    if (given.size() > max_text_length && used == given.left(max_text_length))
      return QStringLiteral("%1 is %2 characters long; only its first %3 are used (a line break counts as 2): "
                            "shorten it")
          .arg(name)
          .arg(given.size())
          .arg(max_text_length);
    return QStringLiteral("%1 is %2, not the %3 given").arg(name, quoted(used), quoted(line.value));
  }
  const int value = platform::parse_ini_integer(given, 0);
  if (value != platform::parse_ini_integer(given, 1))
    return QStringLiteral("%1 is %2, not the %3 given: that is no whole number").arg(name, used, quoted(line.value));
  const int held = platform::parse_ini_integer(used, 0);
  if (key.kind == settings::key_kind::flag ? (value != 0) == (held != 0) : value == held) return {};
  return QStringLiteral("%1 is %2, not the %3 given: that is beyond what it takes").arg(name, used, quoted(line.value));
}

}  // namespace

QStringList value_warnings(const QList<set_line>& lines, const settings::settings_values& values) {
  if (lines.isEmpty()) return {};
  const platform::ini_text held(settings::settings_text(values).toUtf8());
  QStringList warnings;
  QSet<const settings::setting_key*> seen;
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    const settings::setting_key* key = key_named(lines[i].section, lines[i].key);
    if (!key || seen.contains(key)) continue;  // only the last line of a key counts
    seen.insert(key);
    const QString w = warning_for(*key, lines[i], held.read_string(key->section, key->key, QString()));
    if (!w.isEmpty()) warnings.prepend(w);
  }
  return warnings;
}

}  // namespace cli
