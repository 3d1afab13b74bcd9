// An ini file: sections in square brackets, one "key=value" line per key.
//
// - Section and key names match without regard to case; the first matching
//   key counts. Lines the program does not know (other keys and sections,
//   comments, blank lines, junk) are kept as they are, byte for byte apart
//   from their line ends.
// - Writing a key replaces its line in place, or adds it after the last key
//   of its section, or adds the section at the end of the file.
// - Text is UTF-8; lines end in "\n" or "\r\n" (a file keeps the ending of
//   its first line; a new file uses "\n"). A file that starts with a UTF-16
//   byte order mark (either byte order), or without one with an ASCII
//   character beside a NUL (UTF-16 as some editors save it), is read as the
//   same text, and a
//   write stores it as UTF-8 with the UTF-8 mark: the text is the same,
//   only its encoding changes. UTF-16 that does not decode whole is read as
//   far as it does, and never rewritten.
// - Blanks around "=" and at the ends of a value are not part of it. So that
//   every text reads back as written, a value with blanks at its ends, or
//   one that starts and ends with a double quote, is stored inside a pair of
//   double quotes, and reading strips one such pair. A line break in a value
//   would start a new line, and so a new key: it is stored as a space.
// - At most 16 MiB of a file are taken into account; a larger file reads as
//   its first 16 MiB and is never rewritten (a write to it fails), and a
//   write that would make the file larger fails and leaves the old file.
// - Only a regular file is read (a link to one too); a pipe or a device
//   reads as a missing file, without waiting on it. Paths are the system's
//   bytes (platform/local_file.h).
#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace platform {

// The most of a file that counts: a settings file is a few kilobytes.
inline constexpr qint64 max_ini_file_size = qint64{16} << 20;

// The three writes, for a file on disk and for text held in memory alike.
class ini_writer {
 public:
  virtual ~ini_writer() = default;
  virtual void write_string(const QString& section, const QString& key, const QString& value) = 0;
  // The value in signed decimal.
  void write_integer(const QString& section, const QString& key, int value);
  // "1" for true, "0" for false.
  void write_bool(const QString& section, const QString& key, bool value);
};

// The lines of an ini file, edited in memory.
class ini_text : public ini_writer {
 public:
  ini_text() = default;
  explicit ini_text(const QByteArray& bytes);

  // The value of the key, or nothing when the section or the key is missing.
  std::optional<QString> value(const QString& section, const QString& key) const;
  void write_string(const QString& section, const QString& key, const QString& value) override;
  QByteArray bytes() const;
  // False for text read from UTF-16 that did not decode whole: writing it
  // back would change it.
  bool rewritable() const { return rewritable_; }

  // The reads of a settings file, with its rules (see ini_file).
  QString read_string(const QString& section, const QString& key, const QString& fallback) const;
  int read_integer(const QString& section, const QString& key, int fallback) const;
  bool read_bool(const QString& section, const QString& key, bool fallback) const;

  // How many lines have been parsed to find keys and sections: each line
  // once, for the index, however many keys are read or written (the tests
  // check that a write costs the same in a file of any size). A read
  // counts nothing, so that threads may share a text once it is indexed.
  qint64 lines_parsed() const { return lines_parsed_; }

 private:
  // A line: one of the text as read (added < 0), or the added-th of the
  // lines added after it.
  struct place {
    qsizetype line = -1;
    qsizetype added = -1;
  };
  void index() const;
  void write_plain(const QString& section, const QString& key, const QString& value);
  QByteArray& line_at(place p);
  const QByteArray& line_at(place p) const;
  bool ends_blank() const;

  QList<QByteArray> lines_;  // without their line ends
  // Lines added inside the text, after the line they follow: a line is
  // never inserted, so that every place in the index stays true. A new
  // section and keys after the last line are appended to lines_.
  QHash<qsizetype, QList<QByteArray>> added_;
  QByteArray eol_ = "\n";
  bool bom_ = false;
  bool rewritable_ = true;
  // The index, made at the first lookup and kept by every write, so that a
  // large file is parsed once, not once per key: the first key of each
  // section and name, and for the first section of each name the line
  // after which its next key goes (its last key's, else its own), both
  // under names folded to lower case.
  mutable QHash<QString, place> keys_;
  mutable QHash<QString, qsizetype> sections_;
  mutable bool indexed_ = false;
  mutable qint64 lines_parsed_ = 0;
};

// The file at path as a lookup reads it: its first 16 MiB, up to the last
// whole line; empty when it is missing or cannot be read.
ini_text read_ini_text(const QString& path);

// The file at one path, which is all it holds. Every operation reads the file
// afresh and every write replaces it whole: the new text goes to a temporary
// file beside it, which then takes the file's name, so that a failed write
// leaves the old file as it was.
class ini_file : public ini_writer {
 public:
  explicit ini_file(QString path) : path_(std::move(path)) {}

  const QString& path() const { return path_; }

  // The value, cut to its first 1023 characters (an empty value gives the
  // empty text); the default when the file, the section or the key is
  // missing or the file cannot be read. Creates nothing.
  QString read_string(const QString& section, const QString& key, const QString& fallback) const;
  // The value as an integer: leading spaces, then "$" and hexadecimal digits
  // that fit in 32 bits (taken as signed, so "$FFFFFFFF" is -1), or an
  // optional sign and decimal digits within -2147483648..2147483647, and
  // nothing after; "0x" or "0X" stands for "$" in a text longer than two
  // characters. Anything else gives the default.
  int read_integer(const QString& section, const QString& key, int fallback) const;
  // read_integer with 1 or 0 as default, not 0.
  bool read_bool(const QString& section, const QString& key, bool fallback) const;

  // Sets the key, creating the file, section or key as needed. Raises
  // platform::error "Unable to write to <path>" when the file cannot be
  // written or would grow past max_ini_file_size; the old file is then
  // untouched and no temporary file is left.
  void write_string(const QString& section, const QString& key, const QString& value) override;

  // Many writes at once: the file's text (empty for a missing file), edited
  // in memory and then given to replace, which writes the file once. So a
  // failure or a kill part way leaves the old file or the new one, never a
  // mix. Both raise "Unable to write to <path>": text_for_writing for a file
  // that cannot be read whole, replace for one that cannot be written.
  ini_text text_for_writing() const;
  void replace(const ini_text& text);

 private:
  QString path_;
};

// The integer a text stands for under read_integer's rules, or the default.
int parse_ini_integer(const QString& text, int fallback);

}  // namespace platform
