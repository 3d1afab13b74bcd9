#include "cli/headless.h"

#include <algorithm>

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "cli/image_output.h"
#include "cli/value_warnings.h"
#include "platform/application.h"
#include "platform/bands.h"
#include "platform/canvas.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/local_file.h"
#include "platform/picture.h"
#include "render/model_inputs.h"
#include "render/render_pass.h"
#include "render/scaled_inputs.h"
#include "render/source_raster.h"
#include "render/text_block.h"
#include "render/title_render.h"
#include "render/style/gradient.h"
#include "render/style/signed_distance.h"
#include "render/style/style_pass.h"
#include "render/style/text_coverage.h"
#include "render/transparency.h"
#include "settings/settings_location.h"

namespace cli {

using platform::canvas;

namespace {

// The threads a render may use: --threads, or every core.
int wanted_threads(const render_options& options) {
  return options.threads > 0 ? options.threads : platform::every_core();
}

QSize screen_size() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->size() : QSize(1024, 768);
}

// A fill's bitmap named with a NUL is refused whether or not the fill
// shows it: no file has such a name.
void check_bitmap_names(const QList<set_line>& wanted) {
  for (const set_line& w : wanted) {
    if (w.section.compare(u"Fill Params", Qt::CaseInsensitive) != 0 ||
        (w.key.compare(u"Inside Bitmap", Qt::CaseInsensitive) != 0 &&
         w.key.compare(u"Outside Bitmap", Qt::CaseInsensitive) != 0))
      continue;
    if (const QString why = platform::unusable_file_name(w.value); !why.isEmpty())
      throw platform::error(QStringLiteral("%1/%2 %3: %4").arg(w.section, w.key, w.value, why));
  }
}

void check_known(const QList<set_line>& wanted) {
  if (wanted.isEmpty()) return;
  QStringList names;
  for (const settings::setting_key& k : settings::setting_keys()) names << k.section + u'/' + k.key;
  for (const set_line& w : wanted) {
    const QString name = w.section + u'/' + w.key;
    if (names.contains(name, Qt::CaseInsensitive)) continue;
    const QString near = closest_name(name, names);
    throw usage_error(near.isEmpty() ? QStringLiteral("--set: no setting '%1'").arg(name)
                                     : QStringLiteral("--set: no setting '%1'; did you mean '%2'?").arg(name, near));
  }
}

render_stopped stopped() { return render_stopped(QStringLiteral("the render was stopped")); }

// Between two steps of a render: the progress may stop it there.
void step(render::progress* p) {
  if (p && !p->serve_now()) throw stopped();
}

void check_readable(const QString& kind, const QString& file) { platform::require_readable_file(kind, file); }

bool can_render(QSize size) {
  return size.width() <= max_side && size.height() <= max_side && qint64(size.width()) * size.height() <= max_pixels;
}

void check_size(const QString& what, QSize size) {
  if (!can_render(size))
    throw too_large(QStringLiteral("%1 would be %2 x %3 pixels, more than the %4 pixels (at most %5 a side) "
                                         "that can be rendered")
                              .arg(what)
                              .arg(size.width())
                              .arg(size.height())
                              .arg(max_pixels)
                              .arg(max_side));
}

// True when some pixel of the picture is not opaque: its alpha then tells
// the letters from the background.
bool has_transparency(const QImage& picture) {
  const int width = picture.width(), height = picture.height();  // QImage's are calls, not inlined
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
    std::uint32_t all = 0xFF000000u;
    for (int x = 0; x < width; ++x) all &= row[x];
    if ((all >> 24) != 0xFF) return true;
  }
  return false;
}

// The picture in file as a source raster. With transparent pixels, a pixel
// at least half opaque is text (in its own colour, black for silver) and
// the rest background; without, exactly silver is background and
// everything else text, kept in its own colour.
void load_mask(const QString& file, platform::canvas& raster) {
  check_readable(QStringLiteral("mask"), file);
  QString reason;
  const QImage picture = platform::read_picture(file, QImage::Format_ARGB32, reason);
  if (picture.isNull()) throw platform::error(QStringLiteral("cannot read mask %1: %2").arg(file, reason));
  check_size(QStringLiteral("the mask ") + file, picture.size());
  const bool by_alpha = has_transparency(picture);
  const std::uint32_t silver = platform::to_raw(platform::colors::silver);
  raster.reset(picture.width(), picture.height(), platform::colors::silver);
  const int width = picture.width(), height = picture.height();
  for (int y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
    std::uint32_t* dst = raster.row(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = src[x] | 0xFF000000u;
      if (!by_alpha) dst[x] = p;
      else if ((src[x] >> 24) >= 0x80) dst[x] = p == silver ? 0xFF000000u : p;
    }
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
void paint_fill(canvas& swatch, render::fill_area area, settings::effect_model& params) {
  const bool inside = area == render::fill_area::inside;
  const bool plain = (inside ? params.inside_plain : params.outside_plain).checked();
  const QString bitmap = render::fill_of(params, area).bitmap;
  const QString what = inside ? QStringLiteral("inside fill bitmap") : QStringLiteral("outside fill bitmap");
  if (!plain) check_readable(what, bitmap);
  swatch.fill(platform::from_qcolor(QGuiApplication::palette().color(QPalette::Window)));
  try {
    render::paint_swatch(swatch, area, params, swatch.width(), swatch.height());
  } catch (const render::unloadable_picture& e) {
    // In the words of every other input that cannot be read.
    throw platform::error(QStringLiteral("cannot read %1 %2: %3").arg(what, e.file, e.reason));
  }
}

}  // namespace

void set_layout_placement(settings::settings_values& values) { values.window = {0, 183, 37, 603, 335}; }

QString user_presets_file() { return settings::locate_settings(platform::program_directory()).presets_file(); }

settings::preset preset_named(const QString& name) {
  const QString user_file = user_presets_file();
  if (std::optional<settings::preset> p = settings::find_preset(name, user_file)) return *std::move(p);
  const QString near = nearest_name(name, settings::preset_names(user_file));
  throw unknown_preset(near.isEmpty() ? QStringLiteral("no preset '%1'").arg(name)
                                      : QStringLiteral("no preset '%1'; did you mean '%2'? (--list-presets lists them)")
                                            .arg(name, near));
}

void load_effective_settings(const render_options& options, settings::settings_values& values,
                             QStringList* warnings) {
  check_known(options.settings);
  check_bitmap_names(options.settings);
  platform::ini_text ini;
  if (!options.settings_file.isEmpty()) {
    check_readable(QStringLiteral("settings file"), options.settings_file);
    // Lines added to a file over the limit would fall beyond what counts.
    if (!options.settings.isEmpty() && QFileInfo(options.settings_file).size() > platform::max_ini_file_size)
      throw platform::error(QStringLiteral("cannot add --set lines to settings file %1: it is larger than %2 MiB")
                                .arg(options.settings_file)
                                .arg(platform::max_ini_file_size >> 20));
    ini = platform::read_ini_text(options.settings_file);
  }
  if (!options.preset.isEmpty()) settings::overlay_preset(ini, preset_named(options.preset));
  for (const set_line& line : options.settings) ini.write_string(line.section, line.key, line.value);
  set_layout_placement(values);
  settings::load_settings(ini, values, screen_size());
  values.model.bring_bars_in_line();
  std::vector<render::style::gradient_stop> stops;
  const QString problem = render::style::parse_gradient_stops(values.style.gradient_stops, stops);
  if (!problem.isEmpty()) throw usage_error(QStringLiteral("Style Params/Gradient Stops: %1").arg(problem));
  if (warnings) *warnings += value_warnings(options.settings, values);
}

// The ink of the block as the source raster draws it, relative to the
// block's top-left: measured on a raster with room all round.
QRect ink_rect(const settings::effect_model& model, const render::text_block& block, render::progress* p) {
  const QSize cell = block.size;
  const int pad = std::max(cell.height(), 8);
  if (qint64(cell.width() + 2 * pad) * (cell.height() + 2 * pad) > max_pixels) return QRect(QPoint(0, 0), cell);
  canvas probe(cell.width() + 2 * pad, cell.height() + 2 * pad, platform::colors::silver);
  probe.font = model.font;
  probe.font.color = platform::colors::black;
  probe.brush.color = platform::colors::silver;
  if (!render::draw_block(probe, QPoint(pad, pad), block, p)) throw stopped();
  step(p);
  int left = probe.width(), top = probe.height(), right = -1, bottom = -1;
  for (int y = 0; y < probe.height(); ++y) {
    if (p && !p->serve()) throw stopped();
    const std::uint32_t* row = probe.row(y);
    for (int x = 0; x < probe.width(); ++x)
      if ((row[x] & 0xFFFFFFu) != 0xC0C0C0u) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  }
  if (right < 0) return QRect(QPoint(0, 0), cell);
  return QRect(QPoint(left - pad, top - pad), QPoint(right - pad, bottom - pad));
}

QSize auto_strip_size(const settings::effect_model& model, const QString& text, const settings::style_params& style,
                      render::progress* p, int scale) {
  const render::text_block block = render::lay_out_text(text, model.font, render::layout_of(style));
  step(p);
  const QSize cell = block.size;
  // How far the picture reaches beyond the ink: the shadow's offset, or
  // every style's reach (strokes, glow, the blurred and moved shadow).
  render::style::style_margins reach{0, 0, model.shadowing ? model.x.position() : 0,
                                     model.shadowing ? model.y.position() : 0};
  if (!settings::at_defaults(style))
    reach = render::style::margins_needed(style, model.shadowing, model.x.position(), model.y.position());
  constexpr int margin = 4;
  const auto strip = [&](QRect ink) {
    const int lead_x = margin + reach.left + std::max(0, -ink.left());
    const int lead_y = margin + reach.top + std::max(0, -ink.top());
    const int trail_x = margin + reach.right + std::max(0, ink.right() + 1 - cell.width());
    const int trail_y = margin + reach.bottom + std::max(0, ink.bottom() + 1 - cell.height());
    return QSize(strip_length(cell.width(), lead_x, trail_x), strip_length(cell.height(), lead_y, trail_y));
  };
  // The strip is at least the cell with its margins. When that is more than
  // can be rendered, the ink is not looked for: the strip is refused
  // whatever it holds, and drawing a long line of large letters to measure
  // it takes Qt seconds.
  const QSize least = strip(QRect(QPoint(0, 0), cell));
  if (!can_render(least) || !can_render(least * std::max(scale, 1))) return least;
  // The cell keeps the margin, and so does ink that reaches beyond it (an
  // italic overhang, a descender below the cell of an X).
  return strip(ink_rect(model, block, p));
}

namespace {

text_too_big too_big(QSize size) {
  return text_too_big(QStringLiteral("The text does not fit the %1 x %2 strip: give a larger --strip, "
                                        "or a smaller size with --set \"Font Params/Size=N\".")
                             .arg(size.width())
                             .arg(size.height()));
}

// The mask's coverage: its alpha where it has transparent pixels, else the
// silver rule.
render::style::coverage_raster mask_coverage(const QString& file, int scale) {
  check_readable(QStringLiteral("mask"), file);
  QString reason;
  QImage picture = platform::read_picture(file, QImage::Format_ARGB32, reason);
  if (picture.isNull()) throw platform::error(QStringLiteral("cannot read mask %1: %2").arg(file, reason));
  check_size(QStringLiteral("the mask ") + file, picture.size());
  if (!has_transparency(picture)) picture = picture.convertToFormat(QImage::Format_RGB32);
  return render::style::coverage_from_image(picture, scale);
}

// The mask's coverage standing for its output --scale times larger, which
// must be a size that can be rendered, from a raster of at most as many
// samples as the largest strip's text is drawn over.
render::style::coverage_raster scaled_mask(render::style::coverage_raster coverage, const render_options& options) {
  if (options.scale <= 1) return coverage;
  const int n = options.scale, k = coverage.scale;
  check_size(QStringLiteral("the mask %1 at --scale %2").arg(options.mask).arg(n),
             QSize(int((qint64(coverage.width) * n + k - 1) / k), int((qint64(coverage.height) * n + k - 1) / k)));
  constexpr qint64 most = 16 * max_pixels;
  if (render::magnified_samples(coverage, n) > most)
    throw too_large(QStringLiteral("the mask %1 at --scale %2 would be drawn over more than %3 samples: "
                                         "give a --mask-scale that %2 divides, or a smaller mask")
                              .arg(options.mask)
                              .arg(n)
                              .arg(most));
  return render::magnified(coverage, n);
}

// The style pass's picture of job: of the mask's coverage, or of the title
// in the strip (--strip, or the size the title needs).
QImage styled_title(render::title_job job, const render_options& options, const settings::settings_values& values,
                    render::progress& p) {
  namespace st = render::style;
  st::coverage_raster coverage;
  if (!options.mask.isEmpty()) {
    coverage = scaled_mask(mask_coverage(options.mask, options.mask_scale), options);
    job.coverage = &coverage;
  } else {
    job.size =
        options.strip ? *options.strip : auto_strip_size(values.model, values.text, values.style, &p, options.scale);
    check_size(QStringLiteral("the strip"), job.size);
    // Each side is at most max_side, so times max_scale it stays an int.
    if (options.scale > 1)
      check_size(QStringLiteral("the strip at --scale %1").arg(options.scale), job.size * options.scale);
  }
  job.threads = wanted_threads(options);
  canvas target;
  render::depth_cache cache;
  st::style_output out;
  out.want_argb = options.transparent;
  out.want_rgb = !options.transparent;
  step(&p);
  const render::title_result r = render::render_title(job, render::title_pass::style, cache, target, out, p);
  if (!r.fits) throw too_big(job.size);
  if (r.styled.status == st::style_status::stopped) throw stopped();
  if (r.styled.status == st::style_status::too_detailed)
    throw platform::error(QStringLiteral("the mask's outline is too detailed for the styles (more than %1 "
                                         "segments): give a mask of fewer, larger shapes")
                              .arg(st::signed_distance::max_segments));
  return render::style_image(out, options.transparent);
}

// The classic pass's picture of job over its source raster, the mask or
// the title drawn in the strip: a full pass, as the window's first Render
// is, and with --replay the next.
QImage classic_title(render::title_job job, const render_options& options, const settings::settings_values& values,
                     render::progress& p) {
  const settings::effect_model& model = values.model;
  canvas source, target;
  if (!options.mask.isEmpty()) {
    load_mask(options.mask, source);
  } else {
    const QSize size = options.strip ? *options.strip : auto_strip_size(model, values.text, values.style, &p);
    check_size(QStringLiteral("the strip"), size);
    step(&p);
    source.reset(size.width(), size.height(), platform::colors::silver);
    if (!render::paint_source_raster(source, values.text, model.font, job.layout)) throw too_big(size);
  }
  step(&p);
  target.reset(source.width(), source.height(), model.background_color);
  job.source = &source;
  job.threads = platform::threads_for(qint64(source.width()) * source.height(), wanted_threads(options));
  render::depth_cache cache;
  render::style::style_output out;
  out.want_argb = options.transparent;
  out.want_rgb = !options.transparent;
  const render::title_pass pass = render::title_pass::classic;
  if (render::render_title(job, pass, cache, target, out, p).classic.status == render::pass_status::stopped)
    throw stopped();
  if (options.replay &&
      render::render_title(job, pass, cache, target, out, p).classic.status == render::pass_status::stopped)
    throw stopped();
  if (options.transparent)
    return render::transparent_image(source, target,
                                     render::inputs_of(model, source, *job.inside_swatch, *job.outside_swatch));
  return target.image().copy();
}

}  // namespace

// The swatches as the window has them when Render is pressed; then the
// pass render::pass_for names, through render::render_title as the window
// runs it.
QImage render_title(const render_options& options, settings::settings_values& values, render::progress* progress) {
  settings::effect_model& model = values.model;
  canvas inside, outside;
  inside.reset(options.swatch.width(), options.swatch.height(), platform::colors::white);
  outside.reset(options.swatch.width(), options.swatch.height(), platform::colors::white);
  paint_fill(inside, render::fill_area::inside, model);
  paint_fill(outside, render::fill_area::outside, model);

  render::title_job job;
  job.model = &model;
  job.style = values.style;
  job.title = values.text;
  job.font = model.font;
  job.layout = render::layout_of(values.style);
  job.inside_swatch = &inside;
  job.outside_swatch = &outside;
  job.scale = options.scale;
  const render::title_pass pass = render::pass_for(values.style, options.mask.isEmpty() ? values.text : QString(),
                                                   options.scale, options.mask_scale);
  render::no_progress run_through;
  render::progress& p = progress ? *progress : run_through;
  step(&p);
  return pass == render::title_pass::style ? styled_title(job, options, values, p)
                                           : classic_title(job, options, values, p);
}

void render_to_output(const render_options& options, settings::settings_values& values) {
  if (!options.mask.isEmpty()) check_readable(QStringLiteral("mask"), options.mask);
  const QImage picture = render_title(options, values);
  const int threads = platform::threads_for(qint64(picture.width()) * picture.height(), wanted_threads(options));
  write_image(picture, options.output, options.kind, threads, options.sync);
}

}  // namespace cli
