// What the harnesses share: the Qt application they need for fonts and
// images, a scratch directory for the files they feed in, plain settings
// holders, and a short render that samples both swatches.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/canvas.h"
#include "settings/settings_file.h"

namespace fuzz {

// Creates the application object on the offscreen platform, once. Every
// harness's LLVMFuzzerInitialize, defined in fuzz_support.cpp, calls it.
void start_qt(int* argc, char*** argv);

// Serves the event loop once: Qt frees objects and trims its caches from
// posted events and timers, which a harness that never returns to a loop
// would otherwise let pile up.
void serve_events();

// Writes bytes to name in this process's scratch directory; gives its path.
QString scratch_file(const QString& name, const std::uint8_t* data, std::size_t size);
QString scratch_path(const QString& name);

// The settings of a window that does nothing but keep the values, at the
// window layout's place.
struct plain_holders : settings::settings_values {
  plain_holders() { window = {0, 183, 37, 603, 335}; }
};

constexpr QSize screen{1024, 768};

// One full render pass over source into a target of its size, both fills
// taken from the swatches, then a replay pass. Gives the target.
platform::canvas render_once(const settings::effect_model& params, platform::canvas& source,
                               const platform::canvas& inside, const platform::canvas& outside);

// The input taken a byte at a time, zeros once it is used up.
class byte_reader {
 public:
  byte_reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A signed 16-bit value: any value a key may hold, past every range.
  int int16() { return std::int16_t(byte() | byte() << 8); }
  bool done() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

// "KEY=VALUE" lines of section, as --set takes them, from the rest of the
// input: a byte choosing one of the section's integer and flag keys, then
// its value, at most most of them.
QStringList set_lines(byte_reader& in, const QString& section, int most);

// Aborts, so that the fuzzer records the input, when a property fails.
void require(bool condition, const char* what);

}  // namespace fuzz
