// Any bytes as a request to titlora-render --serve: the first byte says
// whether the rest is a POST body or a GET query. Nothing is rendered.
//
// Properties: a request either reads or raises request_error with a
// status the server gives for a bad request (400, 413 or 422) and a
// reason; one that reads names no file to read or write, holds sizes the
// renderer accepts, paints no bitmap but a shipped texture, and carries a
// quoted ETag.
#include <cstddef>
#include <cstdint>

#include "cli/serve_request.h"
#include "platform/data_files.h"
#include "tests/fuzz/fuzz_cli.h"

namespace {

bool shipped_texture(const QString& bitmap, bool plain) {
  if (plain) return true;
  const QString folder = platform::find_data_folder(QStringLiteral("textures"));
  return !folder.isEmpty() && bitmap.startsWith(folder) && !bitmap.mid(folder.size()).contains(u'/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::serve_events();
  if (size == 0) return 0;
  const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  cli::render_request r;
  try {
    if (data[0] & 1) cli::request_from_body(input, 1, r);
    else cli::request_from_query(input, 1, r);
  } catch (const cli::request_error& e) {
    fuzz::require(e.status == 400 || e.status == 413 || e.status == 422, "a refusal of another status");
    fuzz::require(*e.what() != '\0', "a refusal without a reason");
    return 0;
  }
  const cli::render_options& o = r.options;
  fuzz::require(o.output == u"-" && o.mask.isEmpty() && o.settings_file.isEmpty() && o.jobs_file.isEmpty(),
                "a request that names a file");
  fuzz::require(!o.strip || fuzz::acceptable(*o.strip), "a strip size the renderer refuses");
  fuzz::require(fuzz::acceptable(o.swatch) && o.threads == 1 && o.server.address.isEmpty(),
                "options a request cannot set");
  fuzz::require(!o.transparent || o.kind == cli::image_kind::png, "a transparent bitmap");
  fuzz::require(shipped_texture(r.values.model.inside_bitmap, r.values.model.inside_plain.checked()) &&
                    shipped_texture(r.values.model.outside_bitmap, r.values.model.outside_plain.checked()),
                "a fill bitmap that is not a shipped texture");
  fuzz::require(r.etag.size() == 34 && r.etag.startsWith('"') && r.etag.endsWith('"'), "an ETag of another form");
  return 0;
}
