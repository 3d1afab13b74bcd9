/*
 * Turns a JSON body or a URL query into one object of fields, and from there both take the same
 * path: the names are checked, the fields become command line arguments, and these become options,
 * settings, an ETag and texture paths. Anything refused on that path leaves as a request_error
 * with its status. The render comes later and reports differently: render_request_now() turns the
 * exceptions it catches into a status and words in its result.
 */
#include "cli/serve_request.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/headless.h"
#include "cli/image_output.h"
#include "cli/jobs.h"
#include "platform/bands.h"
#include "platform/data_files.h"
#include "titlora_version.h"

namespace cli {

namespace {

QString quoted_list(const QStringList& names) {
  QStringList q;
  for (const QString& n : names) q << u'"' + n + u'"';
  return q.join(QStringLiteral(", "));
}

// Every field is one a request may give: a job's file fields, and those the
// server decides itself (threads, sync, swatch, replay), are refused.
void check_fields(const QJsonObject& fields) {
  // Stops at the first unknown name. A name close to a known one gets a suggestion, any other the
  // whole list.
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const QString name = it.key();
    if (request_fields().contains(name)) continue;
    const QString near = closest_name(name, request_fields());
    if (!near.isEmpty())
      throw request_error(400, QStringLiteral("no field \"%1\"; did you mean \"%2\"?").arg(name, near));
    throw request_error(400, QStringLiteral("the server takes no \"%1\": a request gives %2 (the picture is the "
                                            "answer, and the server reads no file a request names)")
                                 .arg(name, quoted_list(request_fields())));
  }
}

// The textures that come with Titlora, by name.
QStringList texture_names() {
  const QString folder = platform::find_data_folder(QStringLiteral("textures"));
  return folder.isEmpty() ? QStringList() : QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A fill that paints a bitmap paints one of the textures, from the
// textures folder: the name becomes the texture's path.
void take_texture(QString& bitmap, bool plain) {
  if (plain) return;
  // A name with a separator or a control character is not looked up at all and gets the same error
  // as an unknown one: "../a.bmp" stops at its slash.
  bool plain_name = !bitmap.contains(u'/') && !bitmap.contains(u'\\');
  for (const QChar c : bitmap) plain_name = plain_name && c.unicode() >= 0x20;
  const QString path = plain_name ? platform::find_data_file(QStringLiteral("textures/") + bitmap) : QString();
  if (!path.isEmpty()) {
    bitmap = path;
    return;
  }
  const QStringList known = texture_names();
  const QString near = closest_name(bitmap, known);
  throw request_error(400, QStringLiteral("no texture '%1'%2 (the server paints only the textures that come with "
                                          "Titlora: %3)")
                               .arg(bitmap, near.isEmpty() ? QString() : QStringLiteral("; did you mean '%1'?").arg(near),
                                    known.join(QStringLiteral(", "))));
}

// Every key and value into the hash, each "SECTION/KEY=VALUE" and a NUL.
class hashed_settings final : public platform::ini_writer {
 public:
  explicit hashed_settings(QCryptographicHash& hash) : hash_(hash) {}
  void write_string(const QString& section, const QString& key, const QString& value) override {
    hash_.addData((section + u'/' + key + u'=' + value).toUtf8());
    // The NUL keeps neighbouring entries apart. Without it a value "1" before a section "2X" would
    // hash like a value "12" before a section "X".
    hash_.addData(QByteArrayView("", 1));
  }

 private:
  QCryptographicHash& hash_;
};

// Hashes the version, the settings as a save writes them, and the options that are not settings.
// The thread count is left out, so servers with different counts give one title the same tag. An
// option added later that changes the picture must be added here too, or two pictures would share
// a tag.
QByteArray etag_of(const render_options& o, const settings::settings_values& values) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArray("titlora-render ") + titlora::version + '\n');
  hashed_settings keys(hash);
  settings::write_settings(keys, values);
  const QString strip = o.strip ? QStringLiteral("%1x%2").arg(o.strip->width()).arg(o.strip->height()) : "auto";
  hash.addData(QStringLiteral("\nscale=%1\nmask-scale=%2\nstrip=%3\nswatch=%4x%5\ntransparent=%6\nformat=%7\n")
                   .arg(o.scale)
                   .arg(o.mask_scale)
                   .arg(strip)
                   .arg(o.swatch.width())
                   .arg(o.swatch.height())
                   .arg(o.transparent)
                   .arg(o.kind == image_kind::png ? "png" : "bmp")
                   .toUtf8());
  // HTTP wants an entity tag in quotes; 16 bytes of the hash make 32 hex digits.
  return '"' + hash.result().left(16).toHex() + '"';
}

// The common end of both request forms. When it throws, r may be filled in part and must not be
// rendered.
void request_of(const QJsonObject& fields, int threads, render_request& r) {
  check_fields(fields);
  const job_arguments job = arguments_of(fields);
  if (!job.error.isEmpty()) throw request_error(400, job.error);
  try {
    // The thread count and the output are set here by the server; check_fields() has already
    // refused fields of those names.
    r.options = parse_options(QStringList{"--threads", QString::number(threads), "-o", "-"} + job.args);
    load_effective_settings(r.options, r.values, &r.warnings);
  } catch (const too_large_option& e) {
    throw request_error(413, QString::fromUtf8(e.what()));
  } catch (const usage_error& e) {
    throw request_error(400, QString::fromUtf8(e.what()));
  }
  // Taken before take_texture() replaces a texture's name by its path, so the tag does not depend
  // on where the textures folder lies.
  r.etag = etag_of(r.options, r.values);
  take_texture(r.values.model.inside_bitmap, r.values.model.inside_plain.checked());
  take_texture(r.values.model.outside_bitmap, r.values.model.outside_plain.checked());
  r.content_type = r.options.kind == image_kind::png ? "image/png" : "image/bmp";
}

// '+' must become a space before the percent codes are decoded, or a plus sent as %2B would be
// lost too: "1%2B1+2" gives "1+1 2".
QString decoded(QByteArray part) {
  part.replace('+', ' ');
  return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

}  // namespace

render_outcome render_request_now(render_request& r, render::progress& progress, double timeout) {
  render_outcome o;
  try {
    const QImage picture = render_title(r.options, r.values, &progress);
    // The encoder's threads follow from the size of the finished picture: 1920 x 1080 is 2073600
    // pixels, which allows 7, or options.threads if that is less. The product is taken in 64 bits
    // so that a large picture does not overflow int.
    const int threads = platform::threads_for(qint64(picture.width()) * picture.height(), r.options.threads);
    // Asked once more between the two stages, so that a render whose time is up does not start
    // encoding.
    if (!progress.serve_now()) throw render_stopped(QString());
    o.bytes = encode_image(picture, r.options.kind, threads, [&] { return progress.serve_now(); });
    // No bytes count as a stop by the callback and get the same 504.
    if (o.bytes.isEmpty()) throw render_stopped(QString());
  } catch (const render_stopped&) {
    // The same title would take as long on any copy of the server: 504, a
    // time-out as a load balancer's own, and no Retry-After.
    o = {504, {}, QStringLiteral("the title takes longer to render than the server's limit of %1 s "
                                 "(--request-timeout): give a smaller size, scale or strip")
                      .arg(timeout)};
  } catch (const too_large& e) {
    o = {413, {}, QString::fromUtf8(e.what())};
  } catch (const text_too_big& e) {
    o = {422, {}, QString::fromUtf8(e.what())};
  } catch (const usage_error& e) {
    o = {400, {}, QString::fromUtf8(e.what())};
  } catch (const std::exception& e) {
    // The first handler that matches wins, so this one has to stay last: higher up it would take
    // the types derived from std::exception and answer them all with 500.
    o = {500, {}, QString::fromUtf8(e.what())};
  }
  return o;
}

const QStringList& request_fields() {
  static const QStringList names = {"text",  "preset", "set",         "scale",
                                    "mask-scale", "strip", "transparent", "format"};
  return names;
}

void request_from_body(const QByteArray& body, int threads, render_request& r) {
  // Checked before parsing, so an oversized body costs no JSON work. Exactly 65536 bytes still
  // pass.
  if (body.size() > max_request_body)
    throw request_error(413, QStringLiteral("the body is larger than %1 KiB").arg(max_request_body / 1024));
  QJsonParseError e{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &e);
  if (e.error != QJsonParseError::NoError)
    throw request_error(400, QStringLiteral("the body is not a JSON object: %1").arg(e.errorString()));
  // Valid JSON can still be an array, which gives no parse error.
  if (!doc.isObject()) throw request_error(400, QStringLiteral("the body is not a JSON object"));
  request_of(doc.object(), threads, r);
}

void request_from_query(const QByteArray& query, int threads, render_request& r) {
  QJsonObject fields, set;
  for (const QByteArray& pair : query.split('&')) {
    // "a=1&&b=2" and a trailing '&' give empty pairs.
    if (pair.isEmpty()) continue;
    // Split at the first '=' while still encoded, so that an encoded one stays data:
    // "set=Font%20Params/Size%3D48" gives the name "set" and the value "Font Params/Size=48". A
    // pair without '=' is a name with an empty value.
    const qsizetype eq = pair.indexOf('=');
    const QString name = decoded(pair.left(eq < 0 ? pair.size() : eq));
    const QString value = eq < 0 ? QString() : decoded(pair.mid(eq + 1));
    if (name == u"set") {
      // "SECTION/KEY=VALUE", read as --set reads it.
      const qsizetype slash = value.indexOf(u'/');
      const qsizetype at = slash < 0 ? -1 : value.indexOf(u'=', slash + 1);
      // Refuses a missing or empty section, a missing '=' and an empty key. "Font Params/Size=48"
      // has its slash at 11 and its '=' at 16 and passes.
      if (slash <= 0 || at < 0 || at == slash + 1)
        throw request_error(400, QStringLiteral("set wants \"SECTION/KEY=VALUE\", such as \"Fill Params/Outside "
                                                "Width=3\", not '%1'")
                                     .arg(value));
      // The value may hold further '=' signs, as only the first after the slash divides. A key set
      // twice keeps its last value, since insert replaces.
      set.insert(value.left(at), value.mid(at + 1));
      continue;
    }
    // Without this check insert would silently replace the first value.
    if (fields.contains(name)) throw request_error(400, QStringLiteral("\"%1\" is given twice").arg(name));
    if (name == u"transparent") {
      static const QHash<QString, bool> flags = {{"", true}, {"1", true}, {"true", true}, {"0", false}, {"false", false}};
      if (!flags.contains(value)) throw request_error(400, QStringLiteral("\"transparent\" wants true or false"));
      // Stored as a JSON boolean; the other fields stay strings, even a number such as scale=2.
      fields.insert(name, flags.value(value));
    } else {
      fields.insert(name, value);
    }
  }
  // The collected lines become one nested object under "set", and the field is absent when there
  // were none.
  if (!set.isEmpty()) fields.insert(QStringLiteral("set"), set);
  request_of(fields, threads, r);
}

}  // namespace cli
