// The render server's requests: the body of a POST (one jobs line) or the
// query of a GET turned into the options and settings of one title, read
// as titlora-render reads the same fields, so that the picture is the one
// the command line gives.
//
// A request takes "text", "preset", "set", "scale", "mask-scale", "strip",
// "transparent" and "format"; it names no file. A fill bitmap it sets must
// be one of the textures that come with Titlora, by its name alone; the
// server reads it from the textures folder and nothing else.
//
// Errors: request_error, with the HTTP status and the command line's words.
#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "cli/options.h"
#include "render/progress.h"
#include "settings/settings_file.h"

namespace cli {

class request_error : public std::runtime_error {
 public:
  request_error(int status, const QString& message) : std::runtime_error(message.toStdString()), status(status) {}
  int status;  // 400 a bad field or value, 413 too large
};

// The largest body a POST may have.
inline constexpr qsizetype max_request_body = 64 * 1024;

struct render_request {
  render_options options;           // the fields as titlora-render takes them, output "-"
  settings::settings_values values;  // the effective settings, fill bitmaps as the files to read
  QByteArray etag;                  // a quoted hash of the picture's every input and the version
  QStringList warnings;             // the values not taken as given (cli/value_warnings.h)
  const char* content_type = "image/png";
};

// One render on a worker: the picture's bytes, or the status and words of
// why there is none.
struct render_outcome {
  int status = 200;
  QByteArray bytes;
  QString error;
};

// Renders r and encodes its picture. progress is asked as render_title asks
// it, and before each run of rows the PNG encoder deflates (from the
// encoder's threads: its serve_now() must allow that); a render it stops
// is 504, its words naming the server's limit of timeout seconds.
render_outcome render_request_now(render_request& r, render::progress& progress, double timeout);

// The fields a request may hold.
const QStringList& request_fields();

// A POST body into r: a JSON object of the fields, as one jobs line holds
// them. threads: the threads the render and the encoder may use.
void request_from_body(const QByteArray& body, int threads, render_request& r);
// A GET query into r ("text=Hi&set=Font%20Params/Size%3D48&format=png"):
// each field once, "set" repeated, "transparent" as true, false, 1, 0 or
// empty.
void request_from_query(const QByteArray& query, int threads, render_request& r);

}  // namespace cli
