// The render's times, for the benchmarks: when TITLORA_RENDER_LOG names a
// file, each event is appended to it as one line, "<what> <microseconds>
// <detail>", the microseconds on the steady clock. Without it, nothing.
#pragma once

#include <QString>

// What the window's benchmark reads (bench/window_bench.sh): "tick" (the
// start timer fired), "key" (a keystroke changed the title), "pass" (a
// pass starts: its kind and the strip's and swatch's sizes) and "shown"
// (the pass's last row is on the screen).
void log_render_event(const char* what, const QString& detail = QString());
