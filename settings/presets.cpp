#include "settings/presets.h"

#include <QFile>
#include <QSet>

#include "platform/error.h"

namespace settings {

namespace {

const QString fill_section = QStringLiteral("Fill Params");

const QByteArray utf8_bom = "\xEF\xBB\xBF";

bool same_name(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The keys a preset holds: every key of the fill and style sections, in the
// settings file's order, but the lines' layout, which belongs to the text.
const QList<setting_key>& preset_keys() {
  static const QList<setting_key> keys = [] {
    const QStringList layout = {QStringLiteral("Align"), QStringLiteral("Line Spacing"),
                                QStringLiteral("Letter Spacing")};
    QList<setting_key> k;
    for (const setting_key& s : setting_keys())
      if ((s.section == fill_section || s.section == QLatin1String(style_section)) && !layout.contains(s.key))
        k.push_back(s);
    return k;
  }();
  return keys;
}

// The section name a line opens, under the ini file's rules (blanks around
// the line, the name between '[' and the first ']'), or nothing.
std::optional<QString> section_of(const QByteArray& line) {
  const QByteArray t = line.trimmed();
  if (!t.startsWith('[')) return std::nullopt;
  const qsizetype end = t.indexOf(']');
  if (end < 0) return std::nullopt;
  return QString::fromUtf8(t.mid(1, end - 1)).trimmed();
}

// The lines of an ini text without its mark and line ends, as the text
// itself splits them.
struct split_text {
  bool bom = false;
  QByteArray eol = "\n";
  QList<QByteArray> lines;
};

split_text split(const platform::ini_text& text) {
  split_text s;
  QByteArray data = text.bytes();
  if (data.startsWith(utf8_bom)) {
    s.bom = true;
    data.remove(0, utf8_bom.size());
  }
  const qsizetype first_end = data.indexOf('\n');
  if (first_end > 0 && data[first_end - 1] == '\r') s.eol = "\r\n";
  s.lines = data.split('\n');
  if (!s.lines.isEmpty() && s.lines.back().isEmpty()) s.lines.removeLast();
  for (QByteArray& line : s.lines)
    if (line.endsWith('\r')) line.chop(1);
  return s;
}

platform::ini_text join(const split_text& s) {
  QByteArray out = s.bom ? utf8_bom : QByteArray();
  for (const QByteArray& line : s.lines) out += line + s.eol;
  return platform::ini_text(out);
}

// Why name cannot be a preset's, built-ins aside; empty when it can.
QString name_form_problem(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("a preset needs a name");
  if (name.size() > max_preset_name)
    return QStringLiteral("a preset's name has at most %1 characters").arg(max_preset_name);
  if (name.front().isSpace() || name.back().isSpace())
    return QStringLiteral("a preset's name cannot start or end with a blank");
  for (const QChar c : name) {
    // A control character would break the line or hide in a menu; U+FFFD
    // stands for bytes that were not text, which a save would not write back.
    if (c.category() == QChar::Other_Control || c.unicode() == 0xFFFD)
      return QStringLiteral("a preset's name cannot hold control characters");
    if (c == u'[' || c == u']') return QStringLiteral("a preset's name cannot hold '[' or ']'");
  }
  return {};
}

// The text without the sections called name. A removed section at the end
// takes the blank lines before it, which a save put there to set it off.
platform::ini_text without_section(const platform::ini_text& text, const QString& name, bool& found) {
  split_text lines = split(text);
  bool in_section = false;
  found = false;
  QList<QByteArray> kept;
  for (const QByteArray& line : lines.lines) {
    if (const std::optional<QString> s = section_of(line)) {
      in_section = same_name(*s, name);
      found = found || in_section;
    }
    if (!in_section) kept << line;
  }
  if (!found) return text;
  if (in_section)
    while (!kept.isEmpty() && kept.back().trimmed().isEmpty()) kept.removeLast();
  lines.lines = kept;
  return join(lines);
}

// The section names of a text in their order, each once (the first
// spelling counts, as for lookups), that can be user presets' names.
QStringList usable_sections(const platform::ini_text& text, const QStringList& built_ins, int most) {
  QStringList names;
  QSet<QString> seen;
  for (const QByteArray& line : split(text).lines) {
    if (names.size() >= most) break;
    const std::optional<QString> name = section_of(line);
    if (!name || seen.contains(name->toCaseFolded())) continue;
    seen.insert(name->toCaseFolded());
    if (!built_ins.contains(*name, Qt::CaseInsensitive) && name_form_problem(*name).isEmpty()) names << *name;
  }
  return names;
}

// A preset's keys taken from its section of a presets file.
preset preset_of(const platform::ini_text& file, const QString& section, bool built_in) {
  preset p{section, built_in, {}};
  for (const setting_key& k : preset_keys())
    if (const std::optional<QString> v = file.value(section, k.key)) p.keys.write_string(k.section, k.key, *v);
  return p;
}

// An ini text that threads may share: its index of keys, which the first
// lookup would make, made before it is shared.
platform::ini_text shared(platform::ini_text text) {
  (void)text.value(QString(), QString());
  return text;
}

const platform::ini_text& built_in_file() {
  static const platform::ini_text text = [] {
    QFile f(QStringLiteral(":/presets/builtin.ini"));
    return shared(f.open(QIODevice::ReadOnly) ? platform::ini_text(f.readAll()) : platform::ini_text());
  }();
  return text;
}

// Every fill and style key at its default, as a save writes it.
const platform::ini_text& default_keys() {
  static const platform::ini_text text = [] {
    settings_values v;
    load_settings(platform::ini_text(), v, QSize(1024, 768));
    return shared(platform::ini_text(settings_text(v).toUtf8()));
  }();
  return text;
}

}  // namespace

QStringList built_in_preset_names() {
  static const QStringList names = usable_sections(built_in_file(), {}, max_user_presets);
  return names;
}

QStringList user_preset_names(const QString& path) {
  if (path.isEmpty()) return {};
  return usable_sections(platform::read_ini_text(path), built_in_preset_names(), max_user_presets);
}

QStringList preset_names(const QString& user_path) { return built_in_preset_names() + user_preset_names(user_path); }

std::optional<preset> find_preset(const QString& name, const QString& user_path) {
  for (const QString& b : built_in_preset_names())
    if (same_name(b, name)) return preset_of(built_in_file(), b, true);
  if (user_path.isEmpty()) return std::nullopt;
  const platform::ini_text file = platform::read_ini_text(user_path);
  for (const QString& u : usable_sections(file, built_in_preset_names(), max_user_presets))
    if (same_name(u, name)) return preset_of(file, u, false);
  return std::nullopt;
}

QString preset_name_problem(const QString& name) {
  if (const QString problem = name_form_problem(name); !problem.isEmpty()) return problem;
  for (const QString& b : built_in_preset_names())
    if (same_name(b, name)) return QStringLiteral("'%1' is the name of a built-in preset").arg(b);
  return {};
}

void overlay_preset(platform::ini_text& ini, const preset& p) {
  for (const setting_key& k : preset_keys()) {
    const std::optional<QString> v = p.keys.value(k.section, k.key);
    ini.write_string(k.section, k.key, v ? *v : default_keys().value(k.section, k.key).value_or(QString()));
  }
}

void apply_preset(const preset& p, settings_values& v) {
  const QString text = v.text;
  const window_placement window = v.window;
  const platform::font_spec font = v.model.font;
  // Every other key as v holds it, the preset's over them.
  platform::ini_text ini(settings_text(v).toUtf8());
  overlay_preset(ini, p);
  // The width bars as a new model has them, so that their coupling runs as
  // it does when a file is loaded: start-up lowered their maxima to the old
  // edge width, which would clamp a wider preset.
  v.model.trans.set_position(0);
  v.model.outside.set_position(0);
  v.model.trans.set_max(999);
  v.model.outside.set_max(999);
  load_settings(ini, v, QSize(1024, 768));
  v.text = text;
  v.window = window;
  v.model.font = font;
  v.model.bring_bars_in_line();
}

void save_user_preset(const QString& path, const QString& name, const settings_values& v) {
  if (const QString problem = preset_name_problem(name); !problem.isEmpty())
    throw platform::error(QStringLiteral("Cannot save the preset '%1' in %2: %3").arg(name, path, problem));
  platform::ini_file file(path);
  bool found = false;
  platform::ini_text text = without_section(file.text_for_writing(), name, found);
  const platform::ini_text current(settings_text(v).toUtf8());
  for (const setting_key& k : preset_keys())
    text.write_string(name, k.key, current.value(k.section, k.key).value_or(QString()));
  file.replace(text);
}

bool delete_user_preset(const QString& path, const QString& name) {
  platform::ini_file file(path);
  bool found = false;
  const platform::ini_text text = without_section(file.text_for_writing(), name, found);
  if (found) file.replace(text);
  return found;
}

}  // namespace settings
