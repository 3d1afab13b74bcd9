// Any bytes as the text of an ini file, edited in memory by a few writes of
// the program's own keys.
//
// Properties: a write reads back as written (a line break stored as a
// space); it changes no other key; and the edited text, read afresh, holds
// the same values as the text it was made from.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "platform/ini_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using name_part = std::pair<QString, QString>;  // section, key

// The sections and keys of a fresh save, in their order.
const std::vector<name_part>& known_names() {
  static const std::vector<name_part> names = [] {
    fuzz::plain_holders defaults;
    std::vector<name_part> out;
    QString section;
    for (const QString& line : settings::settings_text(defaults).split(u'\n')) {
      if (line.startsWith(u'['))
        section = line.mid(1, line.size() - 2);
      else if (line.contains(u'='))
        out.emplace_back(section, line.left(line.indexOf(u'=')));
    }
    return out;
  }();
  return names;
}

std::vector<std::optional<QString>> values_of(const platform::ini_text& text) {
  std::vector<std::optional<QString>> out;
  for (const auto& [section, key] : known_names()) out.push_back(text.value(section, key));
  return out;
}

QByteArray shown(const std::optional<QString>& v) {
  return v ? '"' + v->toUtf8().toPercentEncoding(" ") + '"' : QByteArray("(missing)");
}

// Names the first key that reads otherwise before failing.
void require_values(const platform::ini_text& text, const std::vector<std::optional<QString>>& expected,
                    const char* what) {
  const std::vector<std::optional<QString>> got = values_of(text);
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] == expected[i]) continue;
    std::fprintf(stderr, "%s/%s: %s, expected %s\n", qPrintable(known_names()[i].first),
                 qPrintable(known_names()[i].second), shown(got[i]).constData(), shown(expected[i]).constData());
    fuzz::require(false, what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  FuzzedDataProvider in(data, size);
  struct write_step {
    std::size_t row;
    bool lower_case;
    QString value;
  };
  std::vector<write_step> writes(in.ConsumeIntegralInRange<int>(0, 6));
  for (write_step& w : writes) {
    w.row = in.ConsumeIntegralInRange<std::size_t>(0, known_names().size() - 1);
    w.lower_case = in.ConsumeBool();
    w.value = QString::fromStdString(in.ConsumeRandomLengthString(300));
  }
  const std::vector<std::uint8_t> rest = in.ConsumeRemainingBytes<std::uint8_t>();
  platform::ini_text text(QByteArray(reinterpret_cast<const char*>(rest.data()), qsizetype(rest.size())));

  std::vector<std::optional<QString>> expected = values_of(text);
  for (const write_step& w : writes) {
    auto [section, key] = known_names()[w.row];
    if (w.lower_case) {
      section = section.toLower();
      key = key.toLower();
    }
    text.write_string(section, key, w.value);
    expected[w.row] = QString(w.value).replace(u'\r', u' ').replace(u'\n', u' ');
    require_values(text, expected, "a write read back otherwise, or changed another key");
  }
  require_values(platform::ini_text(text.bytes()), expected, "the edited text reads otherwise");
  return 0;
}
