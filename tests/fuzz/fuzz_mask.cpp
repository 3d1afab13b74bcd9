// Any bytes as a mask for titlora-render, rendered with the default settings
// on small swatches.
//
// Properties: a mask that the picture loader refuses is refused by the
// renderer with platform::error naming it; one it reads renders to an image
// of the mask's size. Masks beyond a few hundred pixels a side are only
// loaded: rendering them would measure the renderer's speed, not its safety.
#include <cstddef>
#include <cstdint>

#include "cli/headless.h"
#include "platform/error.h"
#include "platform/picture.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  const QString file = fuzz::scratch_file(QStringLiteral("mask.png"), data, size);
  QString reason;
  const QImage picture = platform::read_picture(file, QImage::Format_ARGB32, reason);
  if (!picture.isNull() && (picture.width() > 400 || picture.height() > 400)) return 0;

  cli::render_options o;
  o.mask = file;
  o.swatch = QSize(17, 13);
  o.output = fuzz::scratch_path(QStringLiteral("out.png"));
  settings::settings_values holders;
  cli::load_effective_settings(o, holders);
  holders.model.max_edge_width = 33;
  holders.model.bring_bars_in_line();
  holders.model.trans.set_position(20);
  holders.model.outside.set_position(3);
  try {
    const QImage out = cli::render_title(o, holders);
    fuzz::require(!picture.isNull(), "a mask the loader refuses was rendered");
    fuzz::require(out.size() == picture.size(), "the output is not of the mask's size");
  } catch (const platform::error& e) {
    fuzz::require(picture.isNull(), "a mask the loader reads was refused");
    fuzz::require(QString::fromUtf8(e.what()).contains(file), "the message does not name the mask");
  }
  return 0;
}
