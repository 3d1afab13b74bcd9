// Any bytes as titlora.ini: the whole load, the effective settings as a save
// would write them, the text drawn in the loaded font as the source strip
// draws it, and a save over the same file.
//
// Properties: the load never fails; a save over the hostile file, read back,
// gives exactly the values that were saved (the lines the program does not
// know are kept, and must not get in the way); and a second load and save
// changes nothing (what a save writes reads back as written).
#include <cstddef>
#include <cstdint>

#include <QFile>

#include "platform/error.h"
#include "platform/ini_file.h"
#include "render/source_raster.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The start-up steps that follow a load; a max_edge_width that the bars
// refuse would raise an error, which the load's clamp never lets through.
void start(const QString& path, fuzz::plain_holders& h) {
  settings::load_settings(path, h, fuzz::screen);
  h.model.bring_bars_in_line();
}

void check_integer_parse(const std::uint8_t* data, std::size_t size) {
  // The integer rules alone, on the raw bytes as one value.
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const int a = platform::parse_ini_integer(text, 7);
  const int b = platform::parse_ini_integer(text, -7);
  // Only a text that is not an integer gives the default.
  fuzz::require(a == b || (a == 7 && b == -7), "an integer that depends on the default");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  check_integer_parse(data, size);

  const QString path = fuzz::scratch_file(QStringLiteral("titlora.ini"), data, size);
  fuzz::plain_holders loaded;
  start(path, loaded);
  const QString effective = settings::settings_text(loaded);

  // Any face, size, style and text: drawn, or reported as too big.
  platform::canvas strip(240, 60, platform::colors::white);
  render::paint_source_raster(strip, loaded.text, loaded.model.font);

  // Saving over the hostile file keeps its other lines and must still read
  // back as exactly what was saved.
  try {
    settings::save_settings(path, loaded);
  } catch (const platform::error&) {
    // Refused only for a file that cannot be read whole; it is kept as it was.
    QFile f(path);
    fuzz::require(f.open(QIODevice::ReadOnly) && f.readAll() ==
                      QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                  "a refused save changed the file");
    return 0;
  }
  fuzz::plain_holders again;
  start(path, again);
  fuzz::require(settings::settings_text(again) == effective, "a save over the file reads back otherwise");
  return 0;
}
