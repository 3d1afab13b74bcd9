#include "platform/paint_box.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/application.h"

#include <algorithm>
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

paint_box::~paint_box() {
  auto& v = deferred_boxes();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bgr_color paint_box::face_color() const {
  const QWidget* p = parentWidget() ? parentWidget() : this;
  return from_qcolor(p->palette().color(QPalette::Window));
}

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
  pending_ = false;
  painting_ = true;
  ++paints_running;
  struct done_t {
    paint_box* box;
    ~done_t() {
      box->painting_ = false;
      if (--paints_running == 0) apply_deferred_sizes();
      if (box->pending_)
        QMetaObject::invokeMethod(box, &paint_box::run_paint, Qt::QueuedConnection);
    }
  } done{this};
  surface_.fill(face_color());
  if (on_paint) run_guarded([this] { on_paint(*this); });
}

void paint_box::flush() {
  const QRect r = surface_.take_dirty();
  if (!r.isEmpty()) update(r);
}

void paint_box::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect r = event->rect();
  p.drawImage(r.topLeft(), surface_.image(), r);
  // Whatever lies beyond the canvas (a resize not yet painted) shows the face.
  const QRect img(0, 0, surface_.width(), surface_.height());
  const QRegion rest = QRegion(r) - QRegion(img);
  for (const QRect& x : rest) p.fillRect(x, to_qcolor(face_color()));
}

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
  if (width() == surface_.width() && height() == surface_.height()) return;
  surface_.reset(width(), height(), face_color());
  invalidate();
}

void paint_box::apply_deferred_sizes() {
  auto boxes = std::move(deferred_boxes());
  deferred_boxes().clear();
  for (paint_box* b : boxes) b->apply_size();
}

}  // namespace platform
