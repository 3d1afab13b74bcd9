// titlora-render --serve: titles over HTTP, the same bytes as the command
// line for the same fields.
//
//   POST /render   the body one jobs line: {"text": "Hi", "set": {...}}
//   GET  /render   the same fields as a query, "set" repeated
//   GET  /presets  the presets' names, as a JSON array
//   GET  /health   200 "ok" (503 while stopping)
//   GET  /metrics  Prometheus's text format
//
// A picture comes with an ETag (a hash of everything that decides it and
// the program's version) and Cache-Control: public; an If-None-Match that
// holds it gets 304. A value a key does not take as given is rendered as
// the command line renders it, with a Titlora-Warning header line in the
// command line's words (the access log line holds them too). A refusal is a JSON object {"error": "..."} worded as
// the command line's messages: 400 a bad field or value, 413 a body over
// 64 KiB or a picture over the size limit, 422 a text too big for its
// strip, 429 a full queue, 503 stopping, 504 a title that takes longer
// than --request-timeout (the deadline reaches every step of the render).
//
// Renders run on -j workers (every core by default) with at most --queue
// waiting; the connections are held as serve_http.h says. SIGTERM or SIGINT
// stops taking connections, answers what has arrived, and returns 0. One
// JSON line a request goes to standard error.
#pragma once

#include "cli/options.h"

namespace cli {

// Serves until SIGTERM or SIGINT; 0 then. Throws usage_error for an address
// that cannot be read, platform::error when it cannot be listened on.
int run_server(const render_options& options);

}  // namespace cli
