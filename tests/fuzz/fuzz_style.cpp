// Any bytes as a small mask and the style pass's settings: the output's
// size, --scale (1 to 3) and --mask-scale (1 to 4), the mask's pixels, then
// [Style Params] keys and values (any key of the section, any 16-bit value).
//
// Properties: the render succeeds or raises platform::error, with 1 and 3
// threads alike; a picture has the mask's output size times the scale, and
// the same bytes for 1 and 3 threads.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_cli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  fuzz::byte_reader in(data, size);
  const int width = 1 + in.byte() % 20, height = 1 + in.byte() % 14;
  const int scale = 1 + in.byte() % 3, mask_scale = 1 + in.byte() % 4;
  const bool transparent = in.byte() & 1;
  // The mask at mask_scale times the output: a bit a pixel, text or silver.
  QImage mask(width * mask_scale, height * mask_scale, QImage::Format_RGB32);
  mask.fill(qRgb(192, 192, 192));
  std::uint8_t bits = 0;
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) {
      const int i = y * mask.width() + x;
      if (i % 8 == 0) bits = in.byte();
      if (bits >> (i % 8) & 1) mask.setPixel(x, y, qRgb(0, 0, 0));
    }
  const QString file = fuzz::scratch_path(QStringLiteral("style_mask.png"));
  fuzz::require(mask.save(file, "PNG"), "cannot write the mask");
  QStringList args{"--mask", file, "--mask-scale", QString::number(mask_scale), "--scale", QString::number(scale),
                   "--swatch", "7x5", "-o", fuzz::scratch_path(QStringLiteral("style.png"))};
  if (transparent) args << "--transparent";
  for (const QString& line : fuzz::set_lines(in, QStringLiteral("Style Params"), 24)) args << "--set" << line;

  fuzz::require_render_of_size(args, QSize(width * scale, height * scale),
                               "the output is not the mask's size times the scale");
  return 0;
}
