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

// The rows a save of the settings writes, of the keys named only: a whole
// settings text, written and read again, cost the render server a third of
// a request.
class rows_of final : public platform::ini_writer {
 public:
  explicit rows_of(const QSet<QString>& names) : names_(names) {}
  void write_string(const QString& section, const QString& key, const QString& value) override {
    if (names_.contains(section + u'/' + key)) held.write_string(section, key, value);
  }
  platform::ini_text held;

 private:
  const QSet<QString>& names_;
};

}  // namespace

QStringList value_warnings(const QList<set_line>& lines, const settings::settings_values& values) {
  if (lines.isEmpty()) return {};
  // The last line of each key, which alone counts, in the order of the lines.
  QList<std::pair<const settings::setting_key*, const set_line*>> last;
  QSet<const settings::setting_key*> seen;
  QSet<QString> names;
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    const settings::setting_key* key = key_named(lines[i].section, lines[i].key);
    if (!key || seen.contains(key)) continue;
    seen.insert(key);
    names.insert(key->section + u'/' + key->key);
    last.prepend({key, &lines[i]});
  }
  rows_of rows(names);
  settings::write_settings(rows, values);
  QStringList warnings;
  for (const auto& [key, line] : last) {
    const QString w = warning_for(*key, *line, rows.held.read_string(key->section, key->key, QString()));
    if (!w.isEmpty()) warnings << w;
  }
  return warnings;
}

}  // namespace cli
