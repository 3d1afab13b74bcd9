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

// Creates the application object on the offscreen platform, once.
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

// Aborts, so that the fuzzer records the input, when a property fails.
void require(bool condition, const char* what);

}  // namespace fuzz
