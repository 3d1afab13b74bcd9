// Any bytes as presets.ini: its presets listed, found and applied over the
// defaults, then a look saved into it, under a new name and over the first
// preset it holds, and a preset deleted.
//
// Properties: listing, finding and applying never fail; a save either
// raises platform::error and leaves the file as it was, or the preset it
// wrote is found and, applied over the look it came from, changes nothing;
// the presets the save did not touch keep their keys; a deleted preset is
// no longer found.
#include <cstddef>
#include <cstdint>

#include <QFile>

#include "platform/error.h"
#include "settings/presets.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The look a preset gives over the defaults, as a save would write it.
QString look_of(const settings::preset& p) {
  fuzz::plain_holders v;
  settings::load_settings(platform::ini_text(), v, fuzz::screen);
  settings::apply_preset(p, v);
  return settings::settings_text(v);
}

// Saves v as name; false when the save was refused, which must leave the
// file as it was.
bool save(const QString& path, const QString& name, const settings::settings_values& v) {
  const QByteArray before = contents(path);
  try {
    settings::save_user_preset(path, name, v);
  } catch (const platform::error&) {
    fuzz::require(contents(path) == before, "a refused save changed the file");
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  const QString path = fuzz::scratch_file(QStringLiteral("presets.ini"), data, size);
  const QStringList names = settings::user_preset_names(path);
  QHash<QString, QString> looks;  // of the first few, by folded name
  fuzz::plain_holders look;
  settings::load_settings(platform::ini_text(), look, fuzz::screen);
  for (const QString& name : names.mid(0, 4)) {
    const std::optional<settings::preset> p = settings::find_preset(name, path);
    fuzz::require(p.has_value() && !p->built_in, "a listed preset is not found");
    looks.insert(name.toCaseFolded(), look_of(*p));
    settings::apply_preset(*p, look);  // the look saved below: the presets' keys one over another
  }

  // A new name, then the first preset's own name, each saved and found again.
  QStringList targets{QStringLiteral("Fuzzed look")};
  if (!names.isEmpty()) targets << names.front();
  for (const QString& name : targets) {
    if (!save(path, name, look)) return 0;
    const std::optional<settings::preset> p = settings::find_preset(name, path);
    // A full file lists its first max_user_presets sections, which a new one may follow.
    if (!p) {
      fuzz::require(names.size() >= settings::max_user_presets, "a saved preset is not found");
      return 0;
    }
    fuzz::plain_holders again;
    settings::load_settings(platform::ini_text(settings::settings_text(look).toUtf8()), again, fuzz::screen);
    settings::apply_preset(*p, again);
    fuzz::require(settings::settings_text(again) == settings::settings_text(look),
                  "a saved preset, applied over its look, changes it");
    looks.remove(name.toCaseFolded());
  }
  for (auto it = looks.cbegin(); it != looks.cend(); ++it) {
    const std::optional<settings::preset> p = settings::find_preset(it.key(), path);
    fuzz::require(p.has_value() && look_of(*p) == it.value(), "a save changed another preset");
  }

  const QByteArray before = contents(path);
  try {
    fuzz::require(settings::delete_user_preset(path, targets.front()), "a saved preset cannot be deleted");
  } catch (const platform::error&) {
    fuzz::require(contents(path) == before, "a refused delete changed the file");
    return 0;
  }
  fuzz::require(!settings::find_preset(targets.front(), path), "a deleted preset is still found");
  return 0;
}
