/*
 * Keeps drawing apart from showing: on_paint fills an offscreen canvas from a posted call, and the
 * paint event only copies that canvas to the widget. A request goes from invalidate() through the
 * pending flag to run_paint(), while canvas writes start a timer whose flush() turns the dirty
 * rectangle into a widget update. The count of running paints and the list of waiting boxes are
 * shared by all boxes without a lock, so everything here belongs on the GUI thread.
 */
#include "platform/paint_box.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/application.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {
constexpr int flush_interval_ms = 16;

// How many paint boxes are inside on_paint, and the boxes whose new size
// waits for them to return.
int paints_running = 0;
std::vector<paint_box*>& deferred_boxes() {
  static std::vector<paint_box*> boxes;
  return boxes;
}
}  // namespace

paint_box::paint_box(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  flush_timer_.setSingleShot(true);
  flush_timer_.setInterval(flush_interval_ms);
  connect(&flush_timer_, &QTimer::timeout, this, &paint_box::flush);
  // A clean canvas that is written starts one flush; further writes only
  // grow the dirty rectangle until it runs.
  surface_.on_dirty = [this] {
    if (!flush_timer_.isActive()) flush_timer_.start();
  };
}

// Leaves the shared list, which holds plain pointers, so that a size applied later does not reach
// a destroyed box.
paint_box::~paint_box() {
  auto& v = deferred_boxes();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bgr_color paint_box::face_color() const {
  const QWidget* p = parentWidget() ? parentWidget() : this;
  return from_qcolor(p->palette().color(QPalette::Window));
}

void paint_box::set_device_pixels(bool on) {
  if (device_pixels_ == on) return;
  device_pixels_ = on;
  resizeEvent(nullptr);
}

double paint_box::pixel_ratio() const { return ratio_; }

void paint_box::invalidate() {
  if (pending_) return;
  pending_ = true;
  if (painting_) return;  // run once the running paint returns
  QMetaObject::invokeMethod(this, &paint_box::run_paint, Qt::QueuedConnection);
}

void paint_box::paint_now() {
  if (pending_ && !painting_) run_paint();
}

void paint_box::run_paint() {
  if (!pending_ || painting_) return;
  // Cleared before on_paint runs, so that an invalidate() from inside it counts as a new request,
  // which done_t posts afterwards.
  pending_ = false;
  painting_ = true;
  ++paints_running;
  // A destructor does the closing work, so the flag and the shared count are restored on every way
  // out, an exception included.
  struct done_t {
    paint_box* box;
    ~done_t() {
      box->painting_ = false;
      if (--paints_running == 0) apply_deferred_sizes();
      if (box->pending_)
        QMetaObject::invokeMethod(box, &paint_box::run_paint, Qt::QueuedConnection);
    }
  } done{this};
  if (!keep_) surface_.fill(face_color());
  keep_ = false;
  if (on_paint) run_guarded([this] { on_paint(*this); });
}

namespace {

// The widget's rectangle over canvas rectangle r.
QRect widget_rect(const QRect& r, double ratio) {
  if (ratio == 1.0) return r;
  // Rounded outwards so that no touched widget pixel is missed: at ratio 1.5, canvas column 1
  // spans 0.67 to 1.33 and gives widget columns 0 and 1.
  return QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio).toAlignedRect();
}

}  // namespace

void paint_box::flush() {
  const QRect r = surface_.take_dirty();
  if (!r.isEmpty()) update(widget_rect(r, pixel_ratio()));
}

void paint_box::show_now() {
  // A box never shown counts as a full interval old and is drawn at once; one shown 10 ms ago
  // waits the remaining 6 ms.
  const qint64 since = since_shown_.isValid() ? since_shown_.elapsed() : flush_interval_ms;
  if (since < flush_interval_ms) {
    flush_timer_.start(int(flush_interval_ms - since));
    return;
  }
  flush_timer_.stop();
  const QRect r = surface_.take_dirty();
  if (!r.isEmpty() && isVisible()) repaint(widget_rect(r, pixel_ratio()));
}

void paint_box::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect r = event->rect();
  const double ratio = pixel_ratio();
  if (ratio == 1.0)
    p.drawImage(r.topLeft(), surface_.image(), r);
  else
    p.drawImage(QRectF(r), surface_.image(),
                QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
  // Whatever lies beyond the canvas (a resize not yet painted) shows the face.
  const QRect img = QRectF(0, 0, surface_.width() / ratio, surface_.height() / ratio).toRect();
  const QRegion rest = QRegion(r) - QRegion(img);
  for (const QRect& x : rest) p.fillRect(x, to_qcolor(face_color()));
  since_shown_.restart();
  emit shown();
}

bool paint_box::event(QEvent* event) {
  if (event->type() == QEvent::ScreenChangeInternal && device_pixels_) resizeEvent(nullptr);
  return QWidget::event(event);
}

// The event is not used, so other methods pass null to have the size checked again under the same
// deferral.
void paint_box::resizeEvent(QResizeEvent*) {
  if (paints_running > 0) {
    if (!size_deferred_) deferred_boxes().push_back(this);
    size_deferred_ = true;
    return;
  }
  apply_size();
}

void paint_box::apply_size() {
  size_deferred_ = false;
  const double ratio = device_pixels_ ? devicePixelRatioF() : 1.0;
  // Rounded up so that the canvas covers the last widget pixel: 101 wide at ratio 1.5 is 151.5,
  // hence 152.
  const QSize size = ratio == 1.0 ? this->size()
                                  : QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
  if (ratio == ratio_ && size.width() == surface_.width() && size.height() == surface_.height()) return;
  ratio_ = ratio;
  surface_.reset(size.width(), size.height(), face_color());
  keep_ = false;
  invalidate();
}

void paint_box::apply_deferred_sizes() {
  auto boxes = std::move(deferred_boxes());
  deferred_boxes().clear();
  for (paint_box* b : boxes) b->apply_size();
}

}  // namespace platform
