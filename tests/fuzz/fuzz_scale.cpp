// Any bytes as the classic pass's settings under --scale: the scale (1 to
// 4), a byte of the title's text, then [Fill Params] keys and values (any
// integer or flag key of the section, any 16-bit value), drawn on a strip of
// 40 x 16 times the scale.
//
// Properties: the render succeeds or raises platform::error, with 1 and 3
// threads alike; a picture is the strip's size times the scale, with the
// same bytes for 1 and 3 threads.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_cli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  fuzz::byte_reader in(data, size);
  const int scale = 1 + in.byte() % 4;
  const QString text = QStringLiteral("A") + QChar(u'!' + in.byte() % 90);
  QStringList args{"--text", text, "--strip", "40x16", "--swatch", "7x5", "--scale", QString::number(scale),
                   "--set", "Font Params/Size=12", "-o", fuzz::scratch_path(QStringLiteral("scale.png"))};
  for (const QString& line : fuzz::set_lines(in, QStringLiteral("Fill Params"), 24)) args << "--set" << line;

  fuzz::require_render_of_size(args, QSize(40 * scale, 16 * scale),
                               "the output is not the strip's size times the scale");
  return 0;
}
