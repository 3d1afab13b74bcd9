// The gradient's stops on a bar: the gradient drawn along it, each stop a
// handle below it at its position (0 at the left, 100 at the right).
//
// - Dragging a handle moves its stop (whole positions, 0..100).
// - Double-clicking a handle sets its stop's colour (pick_colour); on the
//   bar away from the handles it adds a stop there, of the colour the
//   gradient has there (at most render::style::max_gradient_stops).
// - Delete removes the selected stop while two or more are left.
// Each change by the user is told through stops_edited(), with the stops in
// the "Gradient Stops" form.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QWidget>

#include "render/style/gradient.h"

class gradient_bar : public QWidget {
  Q_OBJECT
 public:
  explicit gradient_bar(QWidget* parent);

  // Shows stops (sorted by position) without telling stops_edited.
  void set_stops(const std::vector<render::style::gradient_stop>& stops);
  const std::vector<render::style::gradient_stop>& stops() const { return stops_; }
  // The stops as "Gradient Stops" writes them: "0:0x00D7FF,100:0x0045FF".
  static QString text_of(const std::vector<render::style::gradient_stop>& stops);
  // Where the handle of stop i lies, in the widget's coordinates.
  QPoint handle_centre(int i) const;
  // Asks for a stop's new colour; a colour dialog unless a test sets it.
  std::function<std::optional<QColor>(const QColor& now)> pick_colour;

  QSize sizeHint() const override { return {240, 34}; }
  QSize minimumSizeHint() const override { return {120, 34}; }

 signals:
  void stops_edited(const QString& text);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QRect bar_rect() const;
  int position_at(int x) const;  // 0..100
  int stop_at(QPoint p) const;   // -1: none
  void edited();

  std::vector<render::style::gradient_stop> stops_;
  int selected_ = -1, dragging_ = -1;
};
