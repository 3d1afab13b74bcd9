#include "platform/ini_file.h"

#include <algorithm>

#include <QFile>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/local_file.h"
#include "platform/save_file.h"

namespace platform {

namespace {

constexpr qint64 max_file_size = max_ini_file_size;
constexpr qsizetype max_string_length = 1023;
const QByteArray utf8_bom = "\xEF\xBB\xBF";
const QByteArray utf16le_bom = "\xFF\xFE";
const QByteArray utf16be_bom = "\xFE\xFF";

enum class line_kind { other, section, key };

// UTF-8 to text, keeping a leading U+FEFF: QString::fromUtf8 drops one as a
// byte order mark, and in a value or a name it is a character like any
// other (the file's own mark is taken off before the lines are split).
QString from_utf8(const QByteArray& bytes) {
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decode(bytes);
}

struct ini_line {
  line_kind kind = line_kind::other;
  QString name;      // section or key name, without blanks at its ends
  QByteArray value;  // what follows the "=" of a key line, as stored
};

ini_line classify(const QByteArray& raw) {
  const QByteArray t = raw.trimmed();
  if (t.isEmpty() || t.startsWith(';') || t.startsWith('#')) return {};
  if (t.startsWith('[')) {
    const qsizetype end = t.indexOf(']');
    if (end < 0) return {};
    return {line_kind::section, from_utf8(t.mid(1, end - 1)).trimmed(), {}};
  }
  const qsizetype eq = raw.indexOf('=');
  if (eq < 0) return {};
  QString name = from_utf8(raw.left(eq)).trimmed();
  if (name.isEmpty()) return {};
  return {line_kind::key, std::move(name), raw.mid(eq + 1)};
}

// The value of an ASCII digit of base up to 16, or -1.
int digit_value(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool quoted(const QString& v) { return v.size() >= 2 && v.front() == u'"' && v.back() == u'"'; }

QString decode_value(const QByteArray& stored) {
  QString v = from_utf8(stored).trimmed();
  return quoted(v) ? v.mid(1, v.size() - 2) : v;
}

QByteArray encode_value(QString v) {
  v.replace(u'\r', u' ').replace(u'\n', u' ');
  const bool blank_ends = !v.isEmpty() && (v.front().isSpace() || v.back().isSpace());
  if (blank_ends || quoted(v)) v = u'"' + v + u'"';
  return v.toUtf8();
}

// The first max_file_size + 1 bytes of the file; nothing when the file is
// missing, cannot be read or is not a regular file (a pipe would block the
// open until someone writes to it, and a device is no settings file). Every
// lookup reads the file afresh, so a file of a few kilobytes must not cost a
// buffer of the whole limit: it is read at its size, and in blocks should it
// grow.
std::optional<QByteArray> read_capped(const QString& path) {
  constexpr qint64 block = 64 << 10;
  QString reason;
  const int fd = open_regular_file(path, reason);
  if (fd < 0) return std::nullopt;
  QFile f;
  if (!f.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::nullopt;
  }
  QByteArray bytes = f.read(std::min(f.size(), max_file_size) + 1);
  while (f.error() == QFileDevice::NoError && bytes.size() <= max_file_size && !f.atEnd()) {
    const QByteArray more = f.read(std::min(block, max_file_size + 1 - bytes.size()));
    if (more.isEmpty()) break;
    bytes += more;
  }
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}


// A file marked read-only counts as such for every user, as it would on a
// system that enforces the mark for administrators too.
bool may_write(const QByteArray& file, const struct stat& st) {
  return access(file.constData(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

error write_error(const QString& path) { return error(QStringLiteral("Unable to write to %1").arg(path)); }

QString key_of(const QString& section, const QString& key) { return section.toCaseFolded() + u'\n' + key.toCaseFolded(); }

}  // namespace

// Too large a file counts up to its last whole line within the limit.
ini_text read_ini_text(const QString& path) {
  std::optional<QByteArray> bytes = read_capped(path);
  if (!bytes) return {};
  if (bytes->size() > max_file_size) bytes->truncate(bytes->lastIndexOf('\n', max_file_size - 1) + 1);
  return ini_text(*bytes);
}

void ini_writer::write_integer(const QString& section, const QString& key, int value) {
  write_string(section, key, QString::number(value));
}

void ini_writer::write_bool(const QString& section, const QString& key, bool value) {
  write_string(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

ini_text::ini_text(const QByteArray& bytes) {
  QByteArray data = bytes;
  // Without its mark, UTF-16 shows in its first character: an ASCII one
  // (a "[", a ";", a key's first letter) beside a NUL, which UTF-8 text
  // never holds.
  const auto ascii = [&](qsizetype i) { return data.size() >= 2 && data[i] > 0 && data[i] < 0x7F; };
  const bool bare_le = ascii(0) && data[1] == 0, bare_be = data.size() >= 2 && data[0] == 0 && ascii(1);
  const bool le = data.startsWith(utf16le_bom) || bare_le, be = data.startsWith(utf16be_bom) || bare_be;
  if (le || be) {
    // The same text in UTF-8, which a save then writes (with the UTF-8
    // mark); text that does not decode whole (an odd byte, a lone
    // surrogate) would not come back as it was, and is never rewritten.
    QStringDecoder decode(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    const QString text = decode(data.mid(bare_le || bare_be ? 0 : 2));
    const QByteArray utf8 = text.toUtf8();
    // The decoder passes lone surrogates through, which UTF-8 cannot hold,
    // and keeps an odd last byte for a next call that never comes.
    if (decode.hasError() || data.size() % 2 != 0 || QString::fromUtf8(utf8) != text) rewritable_ = false;
    data = utf8_bom + utf8;
  }
  if (data.startsWith(utf8_bom)) {
    bom_ = true;
    data.remove(0, utf8_bom.size());
  }
  const qsizetype first_end = data.indexOf('\n');
  if (first_end > 0 && data[first_end - 1] == '\r') eol_ = "\r\n";
  lines_ = data.split('\n');
  if (!lines_.isEmpty() && lines_.back().isEmpty()) lines_.removeLast();
  for (QByteArray& line : lines_)
    if (line.endsWith('\r')) line.chop(1);
}

void ini_text::index() const {
  if (indexed_) return;
  QString current;  // folded
  bool in_section = false, first_of_name = false;
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const ini_line l = classify(lines_[i]);
    ++lines_parsed_;
    if (l.kind == line_kind::section) {
      current = l.name.toCaseFolded(), in_section = true;
      first_of_name = !sections_.contains(current);
      if (first_of_name) sections_.insert(current, i);
    } else if (in_section && l.kind == line_kind::key) {
      const QString k = current + u'\n' + l.name.toCaseFolded();
      if (!keys_.contains(k)) keys_.insert(k, place{i, -1});  // the first one counts
      // After the section's last key, so that blank lines and comments
      // that lead into the next section stay with it.
      if (first_of_name) sections_[current] = i;
    }
  }
  indexed_ = true;
}

QByteArray& ini_text::line_at(place p) { return p.added < 0 ? lines_[p.line] : added_[p.line][p.added]; }

const QByteArray& ini_text::line_at(place p) const {
  return p.added < 0 ? lines_[p.line] : added_.find(p.line)->at(p.added);
}

// True for an empty text or one whose last line is blank.
bool ini_text::ends_blank() const {
  if (lines_.isEmpty()) return true;
  const auto after = added_.find(lines_.size() - 1);
  const QByteArray& last = after != added_.end() && !after->isEmpty() ? after->back() : lines_.back();
  return last.trimmed().isEmpty();
}

std::optional<QString> ini_text::value(const QString& section, const QString& key) const {
  index();
  // No key to find: the names are not folded (a batch's job without a
  // settings file looks up every key of an empty text).
  if (keys_.isEmpty()) return std::nullopt;
  const auto i = keys_.find(key_of(section, key));
  if (i == keys_.end()) return std::nullopt;
  return decode_value(classify(line_at(*i)).value);
}

// A section's and a key's names that read back as themselves from the lines
// a write makes of them.
static bool plain_names(const QString& section, const QString& key) {
  const auto round_trips = [](const QString& n) {
    return n == n.trimmed() && !n.contains(u'\n') && !n.contains(u'\r') && from_utf8(n.toUtf8()) == n;
  };
  return round_trips(section) && round_trips(key) && !section.contains(u']') && !key.isEmpty() &&
         !key.contains(u'=') && !key.startsWith(u';') && !key.startsWith(u'#') && !key.startsWith(u'[');
}

void ini_text::write_string(const QString& section, const QString& key, const QString& value) {
  if (!plain_names(section, key)) {
    // The index would not know the line as a reader parses it: the text
    // is parsed afresh with the line in (slow, but the program's own
    // names are all plain).
    write_plain(section, key, value);
    const bool rewritable = rewritable_;
    const qint64 parsed = lines_parsed_;
    *this = ini_text(bytes());
    rewritable_ = rewritable, lines_parsed_ = parsed;
    return;
  }
  write_plain(section, key, value);
}

void ini_text::write_plain(const QString& section, const QString& key, const QString& value) {
  index();
  const QByteArray line = key.toUtf8() + '=' + encode_value(value);
  const QString name = key_of(section, key);
  if (const auto i = keys_.find(name); i != keys_.end()) {
    line_at(*i) = line;
    return;
  }
  const QString folded = section.toCaseFolded();
  const auto s = sections_.find(folded);
  if (s == sections_.end()) {
    if (!ends_blank()) lines_.append(QByteArray());
    lines_.append('[' + section.toUtf8() + ']');
    lines_.append(line);
    sections_.insert(folded, lines_.size() - 1);
    keys_.insert(name, place{lines_.size() - 1, -1});
    return;
  }
  // After the section's last key: the text's last line takes its follower
  // at the end of the text, any other line among the lines added after it.
  const qsizetype after = *s;
  if (after == lines_.size() - 1 && !added_.contains(after)) {
    lines_.append(line);
    *s = lines_.size() - 1;
    keys_.insert(name, place{lines_.size() - 1, -1});
    return;
  }
  QList<QByteArray>& group = added_[after];
  group.append(line);
  keys_.insert(name, place{after, group.size() - 1});
}

QByteArray ini_text::bytes() const {
  QByteArray out = bom_ ? utf8_bom : QByteArray();
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    out += lines_[i] + eol_;
    if (const auto after = added_.find(i); after != added_.end())
      for (const QByteArray& line : *after) out += line + eol_;
  }
  return out;
}

QString ini_text::read_string(const QString& section, const QString& key, const QString& fallback) const {
  QString v = value(section, key).value_or(fallback);
  if (v.size() > max_string_length) {
    // Never keep half of a character that takes two UTF-16 units.
    v.truncate(v[max_string_length - 1].isHighSurrogate() ? max_string_length - 1 : max_string_length);
  }
  return v;
}

int ini_text::read_integer(const QString& section, const QString& key, int fallback) const {
  return parse_ini_integer(read_string(section, key, QString()), fallback);
}

bool ini_text::read_bool(const QString& section, const QString& key, bool fallback) const {
  return read_integer(section, key, fallback ? 1 : 0) != 0;
}

QString ini_file::read_string(const QString& section, const QString& key, const QString& fallback) const {
  return read_ini_text(path_).read_string(section, key, fallback);
}

int ini_file::read_integer(const QString& section, const QString& key, int fallback) const {
  return read_ini_text(path_).read_integer(section, key, fallback);
}

bool ini_file::read_bool(const QString& section, const QString& key, bool fallback) const {
  return read_ini_text(path_).read_bool(section, key, fallback);
}

void ini_file::write_string(const QString& section, const QString& key, const QString& value) {
  ini_text text = text_for_writing();
  text.write_string(section, key, value);
  replace(text);
}

ini_text ini_file::text_for_writing() const {
  struct stat st {};
  if (::stat(local_file_name(path_).constData(), &st) != 0) return {};
  // Rewriting a file that cannot be read whole would lose what it holds.
  const std::optional<QByteArray> old = read_capped(path_);
  if (!old || old->size() > max_file_size) throw write_error(path_);
  return ini_text(*old);
}

void ini_file::replace(const ini_text& text) {
  const QByteArray file = local_file_name(path_);
  struct stat st {};
  if (::stat(file.constData(), &st) == 0 && !may_write(file, st)) throw write_error(path_);
  if (!text.rewritable()) throw write_error(path_);
  // A file that the next read would cut short is never written.
  const QByteArray bytes = text.bytes();
  if (bytes.size() > max_file_size) throw write_error(path_);
  QString reason;
  if (!replace_file(path_, bytes, reason)) throw write_error(path_);
}

int parse_ini_integer(const QString& text, int fallback) {
  QString t = text;
  if (t.size() > 2 && (t.startsWith(u"0x") || t.startsWith(u"0X"))) t.replace(0, 2, u'$');
  qsizetype i = 0;
  while (i < t.size() && t[i] == u' ') ++i;
  const bool hex = i < t.size() && t[i] == u'$';
  const bool negative = !hex && i < t.size() && t[i] == u'-';
  if (hex || (i < t.size() && (t[i] == u'-' || t[i] == u'+'))) ++i;
  if (i == t.size()) return fallback;
  // Hexadecimal takes any 32-bit pattern, decimal only the int32 range; the
  // limit also stops a long run of digits before it overflows.
  const int base = hex ? 16 : 10;
  const quint64 limit = hex ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  quint64 v = 0;
  for (; i < t.size(); ++i) {
    const int d = digit_value(t[i].unicode());
    if (d < 0 || d >= base) return fallback;
    v = v * base + d;
    if (v > limit) return fallback;
  }
  if (hex) return static_cast<int>(static_cast<quint32>(v));
  return negative ? static_cast<int>(-static_cast<qint64>(v)) : static_cast<int>(v);
}

}  // namespace platform
