/*
 * Draws and edits a list of colour stops that stays sorted by position. Mouse and key handlers
 * find a stop through stop_at, change stops_ and finish in edited(), which repaints and emits the
 * new text. selected_ and dragging_ are indexes into stops_, so whatever reorders or shortens the
 * list must also adjust them.
 */
#include "app/gradient_bar.h"

#include <algorithm>
#include <cmath>

#include <QColorDialog>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "platform/color.h"

using render::style::gradient_stop;

namespace {

constexpr int handle_half = 5, bar_height = 16;

QColor qcolor_of(platform::bgr_color c) {
  return QColor(platform::red_of(c), platform::green_of(c), platform::blue_of(c));
}

// The colour between the stops at t (0..1), linear in each channel.
platform::bgr_color colour_at(const std::vector<gradient_stop>& stops, double t) {
  // No stops gives black; before the first or after the last stop the end colour holds.
  if (stops.empty()) return 0;
  if (t <= stops.front().pos) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i)
    if (t < stops[i].pos) {
      // Here a.pos <= t < b.pos, so the division below cannot be by zero even where two stops
      // share a position. Red 0 at 0 and 255 at 1 give 64 at t = 0.25.
      const gradient_stop &a = stops[i - 1], &b = stops[i];
      const double k = (t - a.pos) / (b.pos - a.pos);
      const auto mixed = [&](int x, int y) { return int(std::lround(x + (y - x) * k)); };
      return platform::rgb(mixed(platform::red_of(a.color), platform::red_of(b.color)),
                           mixed(platform::green_of(a.color), platform::green_of(b.color)),
                           mixed(platform::blue_of(a.color), platform::blue_of(b.color)));
    }
  return stops.back().color;
}

}  // namespace

gradient_bar::gradient_bar(QWidget* parent) : QWidget(parent) {
  // Without focus from a click, Delete would not reach keyPressEvent.
  setFocusPolicy(Qt::ClickFocus);
  setToolTip(QStringLiteral("Drag a stop to move it, double-click it to set its colour; double-click the bar to "
                            "add a stop, Delete removes the selected one"));
  pick_colour = [this](const QColor& now) -> std::optional<QColor> {
    QColorDialog dlg(now, this);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setWindowTitle(QStringLiteral("Stop Colour"));
    if (dlg.exec() != QDialog::Accepted || !dlg.selectedColor().isValid()) return std::nullopt;
    return dlg.selectedColor();
  };
}

void gradient_bar::set_stops(const std::vector<gradient_stop>& stops) {
  stops_ = stops;
  // An index that still fits is kept, so a drag goes on when the stops are set again in the middle
  // of it.
  if (selected_ >= int(stops_.size())) selected_ = -1;
  if (dragging_ >= int(stops_.size())) dragging_ = -1;
  update();
}

QString gradient_bar::text_of(const std::vector<gradient_stop>& stops) {
  QStringList parts;
  // toUpper raises the hex digits but also the x of the prefix, which replace then lowers again:
  // 0.5 with 0x0045ff becomes "50:0x0045FF".
  for (const gradient_stop& s : stops)
    parts << QStringLiteral("%1:0x%2")
                 .arg(int(std::lround(s.pos * 100)))
                 .arg(quint32(s.color) & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                 .toUpper()
                 .replace(QStringLiteral("0X"), QStringLiteral("0x"));
  return parts.join(u',');
}

// The side margins leave room for half a handle at either end: a 240 wide widget has its bar from
// x 6 to 233.
QRect gradient_bar::bar_rect() const { return {handle_half + 1, 2, width() - 2 * handle_half - 2, bar_height}; }

int gradient_bar::position_at(int x) const {
  const QRect r = bar_rect();
  // The inverse of handle_centre: the bar's last pixel is 100, hence width - 1. The inner max
  // avoids dividing by zero in a very narrow widget, and clamp holds drags beyond the ends.
  return std::clamp(int(std::lround(100.0 * (x - r.left()) / std::max(r.width() - 1, 1))), 0, 100);
}

QPoint gradient_bar::handle_centre(int i) const {
  const QRect r = bar_rect();
  const double pos = stops_[std::size_t(i)].pos;
  return {r.left() + int(std::lround(pos * (r.width() - 1))), r.bottom() + 1 + handle_half + 2};
}

int gradient_bar::stop_at(QPoint p) const {
  // The nearest handle within reach; the later one at a tie (drawn on top).
  int best = -1, best_d = handle_half + 3;
  for (int i = 0; i < int(stops_.size()); ++i) {
    const QPoint c = handle_centre(i);
    // The larger of the two axis distances makes the reach a square, 8 pixels each way. Handle
    // centres lie at y 25, so the bar's lowest row, y 17, still counts as a handle's.
    const int d = std::max(std::abs(c.x() - p.x()), std::abs(c.y() - p.y()));
    if (d <= best_d) best = i, best_d = d;
  }
  return best;
}

void gradient_bar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = bar_rect();
  QLinearGradient g(r.topLeft(), r.topRight());
  for (const gradient_stop& s : stops_) g.setColorAt(s.pos, qcolor_of(s.color));
  painter.fillRect(r, stops_.empty() ? QBrush(Qt::gray) : QBrush(g));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  for (int i = 0; i < int(stops_.size()); ++i) {
    const QPoint c = handle_centre(i);
    // A five-cornered marker whose tip touches the row just below the bar.
    const QPolygon handle({QPoint(c.x(), c.y() - handle_half - 2), QPoint(c.x() + handle_half, c.y() - handle_half + 2),
                           QPoint(c.x() + handle_half, c.y() + handle_half),
                           QPoint(c.x() - handle_half, c.y() + handle_half),
                           QPoint(c.x() - handle_half, c.y() - handle_half + 2)});
    painter.setBrush(qcolor_of(stops_[std::size_t(i)].color));
    painter.setPen(QPen(i == selected_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::Text),
                        i == selected_ ? 2 : 1));
    painter.drawPolygon(handle);
  }
}

void gradient_bar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // A press away from the handles gives -1, which clears the selection and starts no drag.
  selected_ = dragging_ = stop_at(e->position().toPoint());
  update();
}

void gradient_bar::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_ < 0) return;
  const double pos = position_at(e->position().toPoint().x()) / 100.0;
  // Moves within the same whole percent end here, so stops_edited is not emitted for them.
  if (stops_[std::size_t(dragging_)].pos == pos) return;
  stops_[std::size_t(dragging_)].pos = pos;
  // Kept in order: the dragged stop passes the others.
  const gradient_stop moved = stops_[std::size_t(dragging_)];
  stops_.erase(stops_.begin() + dragging_);
  // The search needs the dragged stop taken out first, as the rest are still sorted. Dragging stop
  // 0 from 0 to 0.6 past one at 0.5 puts it at index 1, and both indexes follow it there.
  auto at = std::upper_bound(stops_.begin(), stops_.end(), moved.pos,
                             [](double p, const gradient_stop& s) { return p < s.pos; });
  dragging_ = selected_ = int(stops_.insert(at, moved) - stops_.begin());
  edited();
}

void gradient_bar::mouseReleaseEvent(QMouseEvent*) { dragging_ = -1; }

void gradient_bar::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const int i = stop_at(e->position().toPoint());
  dragging_ = -1;
  if (i >= 0) {
    selected_ = i;
    const std::optional<QColor> c = pick_colour(qcolor_of(stops_[std::size_t(i)].color));
    if (!c || !c->isValid()) return;
    stops_[std::size_t(i)].color = platform::rgb(c->red(), c->green(), c->blue());
    edited();
    return;
  }
  if (int(stops_.size()) >= render::style::max_gradient_stops) return;
  const double pos = position_at(e->position().toPoint().x()) / 100.0;
  // The colour is read before the insertion, so the new stop leaves the gradient looking the same,
  // apart from rounding.
  const gradient_stop added{pos, colour_at(stops_, pos)};
  auto at = std::upper_bound(stops_.begin(), stops_.end(), pos, [](double p, const gradient_stop& s) { return p < s.pos; });
  selected_ = int(stops_.insert(at, added) - stops_.begin());
  edited();
}

void gradient_bar::keyPressEvent(QKeyEvent* e) {
  // Two stops always remain; a Delete that may not remove anything goes on to the base class.
  if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && selected_ >= 0 && stops_.size() > 2) {
    stops_.erase(stops_.begin() + selected_);
    selected_ = -1;
    edited();
    return;
  }
  QWidget::keyPressEvent(e);
}

void gradient_bar::edited() {
  // set_stops does not come through here, so a receiver of stops_edited can call it without
  // starting a loop.
  update();
  emit stops_edited(text_of(stops_));
}
