#include "cli/headless.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTemporaryDir>

#include "cli/transparency.h"
#include "platform/canvas.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/picture.h"
#include "render/dist_data.h"
#include "render/fast_depth.h"
#include "render/render_pass.h"
#include "render/source_raster.h"
#include "render/swatch.h"
#include "render/text_comparer.h"

namespace cli {

using platform::t_canvas;

QSize t_headless_holders::screen_size() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->size() : QSize(1024, 768);
}

namespace {

// The sections and keys a fresh save writes: the only ones a --set may name.
QList<t_setting> known_keys() {
  t_headless_holders defaults;
  QList<t_setting> keys;
  QString section;
  for (const QString& line : settings::settings_text(defaults).split(u'\n')) {
    if (line.startsWith(u'[') && line.endsWith(u']'))
      section = line.mid(1, line.size() - 2);
    else if (line.contains(u'='))
      keys.push_back({section, line.left(line.indexOf(u'=')), {}});
  }
  return keys;
}

void check_known(const QList<t_setting>& wanted) {
  if (wanted.isEmpty()) return;
  const QList<t_setting> known = known_keys();
  QStringList names;
  for (const t_setting& k : known) names << k.section + u'/' + k.key;
  for (const t_setting& w : wanted) {
    const QString name = w.section + u'/' + w.key;
    if (names.contains(name, Qt::CaseInsensitive)) continue;
    const QString near = closest_name(name, names);
    throw usage_error(near.isEmpty() ? QStringLiteral("--set: no setting '%1'").arg(name)
                                     : QStringLiteral("--set: no setting '%1'; did you mean '%2'?").arg(name, near));
  }
}

void check_readable(const QString& kind, const QString& file) {
  const QFileInfo info(file);
  if (!info.exists()) throw platform::error(QStringLiteral("cannot read %1 %2: no such file").arg(kind, file));
  if (info.isDir()) throw platform::error(QStringLiteral("cannot read %1 %2: it is a directory").arg(kind, file));
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    throw platform::error(QStringLiteral("cannot read %1 %2: %3").arg(kind, file, f.errorString()));
}

void check_size(const QString& what, QSize size) {
  if (size.width() > max_side || size.height() > max_side || qint64(size.width()) * size.height() > max_pixels)
    throw platform::error(QStringLiteral("%1 would be %2 x %3 pixels, more than the %4 pixels (at most %5 a side) "
                                         "that can be rendered")
                              .arg(what)
                              .arg(size.width())
                              .arg(size.height())
                              .arg(max_pixels)
                              .arg(max_side));
}

// The picture in file as a source raster: exactly silver (alpha dropped) is
// background, everything else text, kept in its own colour.
void load_mask(const QString& file, t_canvas& raster) {
  check_readable(QStringLiteral("mask"), file);
  QString reason;
  const QImage picture = platform::read_picture(file, QImage::Format_ARGB32, reason);
  if (picture.isNull()) throw platform::error(QStringLiteral("cannot read mask %1: %2").arg(file, reason));
  check_size(QStringLiteral("the mask ") + file, picture.size());
  raster.reset(picture.width(), picture.height(), platform::clSilver);
  for (int y = 0; y < picture.height(); ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
    std::uint32_t* dst = raster.row(y);
    for (int x = 0; x < picture.width(); ++x) dst[x] = src[x] | 0xFF000000u;
  }
}

// The smallest length in which a cell, centred by halving each length
// separately (toward zero), leaves lead before it and trail after it.
int strip_length(int cell, int lead, int trail) {
  int n = cell + lead + trail;
  while (n / 2 - cell / 2 < lead || n - (n / 2 - cell / 2) - cell < trail) ++n;
  return n;
}

// The swatch of one area as the window paints it: cleared to the face
// colour, then painted. A bitmap that does not exist is an error here.
void paint_fill(t_canvas& swatch, render::fill_area area, render::t_effect_params& params) {
  const bool inside = area == render::fill_area::inside;
  const bool plain = (inside ? params.inside_plain : params.outside_plain).checked();
  const QString& bitmap = inside ? params.inside_bitmap : params.outside_bitmap;
  if (!plain) check_readable(inside ? QStringLiteral("inside fill bitmap") : QStringLiteral("outside fill bitmap"),
                             bitmap);
  const platform::TColor face = platform::from_qcolor(QGuiApplication::palette().color(QPalette::Window));
  swatch.fill(face);
  render::paint_swatch(swatch, area, params, face, swatch.width(), swatch.height());
}

// The engine state of the window's output strip and its depth cache.
struct t_strips {
  explicit t_strips(render::t_effect_params& p) : params(p) {}

  render::t_effect_params& params;
  t_canvas source, target, inside, outside;
  render::t_text_comparer comparer;
  render::t_dist_data dist;
  render::t_text_bounds bounds;
  render::t_fast_depth fast;
  bool rendering = false;

  // One press of Render: the strip filled with the background, then a pass
  // of the kind first names, as the window's paint of the strip runs it.
  void render() {
    rendering = true;
    render::t_render_context ctx{params,
                                 source,
                                 target,
                                 inside,
                                 outside,
                                 comparer,
                                 dist,
                                 bounds,
                                 rendering,
                                 nullptr,
                                 [this] {
                                   comparer.first = true;
                                   rendering = false;
                                 },
                                 [this] { rendering = false; },
                                 &fast};
    render::paint_output_background(target, params.background_color);
    render::render_effect(comparer.get_first(), ctx);
  }
};

}  // namespace

void load_effective_settings(const t_options& options, t_headless_holders& holders) {
  check_known(options.settings);
  if (!options.settings_file.isEmpty()) check_readable(QStringLiteral("settings file"), options.settings_file);
  QString path = options.settings_file;
  QTemporaryDir dir;
  if (path.isEmpty() || !options.settings.isEmpty()) {
    // One read path: the lines go into a copy of the file (or a new one),
    // which is then read as the window reads its own. Without either, the
    // file stays missing and every key takes its default.
    if (!dir.isValid())
      throw platform::error(QStringLiteral("cannot make a temporary directory: %1").arg(dir.errorString()));
    path = dir.filePath(QStringLiteral("titlora.ini"));
    if (!options.settings_file.isEmpty()) {
      // A copy that could not take the lines would not be worth making.
      if (QFileInfo(options.settings_file).size() > platform::max_ini_file_size)
        throw platform::error(QStringLiteral("cannot add --set lines to settings file %1: it is larger than %2 MiB")
                                  .arg(options.settings_file)
                                  .arg(platform::max_ini_file_size >> 20));
      if (!QFile::copy(options.settings_file, path))
        throw platform::error(QStringLiteral("cannot read settings file %1: it could not be copied").arg(options.settings_file));
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    platform::t_ini_file ini(path);
    for (const t_setting& line : options.settings) ini.write_string(line.section, line.key, line.value);
  }
  settings::load_settings(path, holders);
  holders.params().bring_bars_in_line();
}

QSize auto_strip_size(const render::t_effect_params& params, const QString& text) {
  t_canvas probe(1, 1);
  probe.font = params.font;
  const int shadow_x = params.shadowing ? params.x.position() : 0;
  const int shadow_y = params.shadowing ? params.y.position() : 0;
  constexpr int margin = 4;
  return {strip_length(probe.text_width(text), margin, margin + shadow_x),
          strip_length(probe.text_height(QStringLiteral("X")), margin, margin + shadow_y)};
}

QImage render_title(const t_options& options, t_headless_holders& holders) {
  render::t_effect_params& params = holders.params();
  t_strips s(params);
  s.inside.reset(options.swatch.width(), options.swatch.height(), platform::clWhite);
  s.outside.reset(options.swatch.width(), options.swatch.height(), platform::clWhite);
  paint_fill(s.inside, render::fill_area::inside, params);
  paint_fill(s.outside, render::fill_area::outside, params);

  if (!options.mask.isEmpty()) {
    load_mask(options.mask, s.source);
  } else {
    const QSize size = options.strip ? *options.strip : auto_strip_size(params, holders.text());
    check_size(QStringLiteral("the strip"), size);
    s.source.reset(size.width(), size.height(), platform::clSilver);
    if (!render::paint_source_raster(s.source, holders.text(), params.font))
      throw platform::error(render::text_too_big_message);
  }
  s.target.reset(s.source.width(), s.source.height(), params.background_color);

  s.render();
  if (options.replay) s.render();
  if (options.transparent) return transparent_image(s.source, s.target, params);
  return s.target.image().copy();
}

}  // namespace cli
