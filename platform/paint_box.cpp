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
std::vector<t_paint_box*>& deferred_boxes() {
  static std::vector<t_paint_box*> boxes;
  return boxes;
}
}  // namespace

t_paint_box::t_paint_box(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  flush_timer_.setSingleShot(true);
  flush_timer_.setInterval(flush_interval_ms);
  connect(&flush_timer_, &QTimer::timeout, this, &t_paint_box::flush);
  // A clean canvas that is written starts one flush; further writes only
  // grow the dirty rectangle until it runs.
  canvas_.on_dirty = [this] {
    if (!flush_timer_.isActive()) flush_timer_.start();
  };
}

t_paint_box::~t_paint_box() {
  auto& v = deferred_boxes();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

TColor t_paint_box::face_color() const {
  const QWidget* p = parentWidget() ? parentWidget() : this;
  return from_qcolor(p->palette().color(QPalette::Window));
}

void t_paint_box::invalidate() {
  if (pending_) return;
  pending_ = true;
  if (painting_) return;  // run once the running paint returns
  QMetaObject::invokeMethod(this, &t_paint_box::run_paint, Qt::QueuedConnection);
}

void t_paint_box::paint_now() {
  if (pending_ && !painting_) run_paint();
}

void t_paint_box::run_paint() {
  if (!pending_ || painting_) return;
  pending_ = false;
  painting_ = true;
  ++paints_running;
  struct done_t {
    t_paint_box* box;
    ~done_t() {
      box->painting_ = false;
      if (--paints_running == 0) apply_deferred_sizes();
      if (box->pending_)
        QMetaObject::invokeMethod(box, &t_paint_box::run_paint, Qt::QueuedConnection);
    }
  } done{this};
  canvas_.fill(face_color());
  if (on_paint) run_guarded([this] { on_paint(*this); });
}

void t_paint_box::flush() {
  const QRect r = canvas_.take_dirty();
  if (!r.isEmpty()) update(r);
}

void t_paint_box::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QRect r = event->rect();
  p.drawImage(r.topLeft(), canvas_.image(), r);
  // Whatever lies beyond the canvas (a resize not yet painted) shows the face.
  const QRect img(0, 0, canvas_.width(), canvas_.height());
  const QRegion rest = QRegion(r) - QRegion(img);
  for (const QRect& x : rest) p.fillRect(x, to_qcolor(face_color()));
}

void t_paint_box::resizeEvent(QResizeEvent*) {
  if (paints_running > 0) {
    if (!size_deferred_) deferred_boxes().push_back(this);
    size_deferred_ = true;
    return;
  }
  apply_size();
}

void t_paint_box::apply_size() {
  size_deferred_ = false;
  if (width() == canvas_.width() && height() == canvas_.height()) return;
  canvas_.reset(width(), height(), face_color());
  invalidate();
}

void t_paint_box::apply_deferred_sizes() {
  auto boxes = std::move(deferred_boxes());
  deferred_boxes().clear();
  for (t_paint_box* b : boxes) b->apply_size();
}

}  // namespace platform
