// A paint box: a widget over a canvas of its own.
//
// - invalidate() runs on_paint later, from the event loop (a posted call, not
//   Qt's paint event), so that on_paint may serve the event loop itself.
//   Before on_paint runs, the canvas is cleared to the face colour of the
//   box's parent, unless keep_canvas() asked for the next paint to start
//   from the canvas as it is.
// - A paint asked for while on_paint runs is held back until it returns.
// - An expose or uncover only shows the canvas as it is; a size change makes
//   a new canvas and runs on_paint (posted, as invalidate does).
// - Writes to the canvas reach the screen at most every 16 ms.
// - While any paint box runs on_paint, no canvas is replaced: a size change
//   that arrives meanwhile (a render serves the event loop from on_paint and
//   reads other boxes' canvases) is applied once the last paint returns.
// - With device pixels on, the canvas has the screen's pixels rather than
//   the widget's: width() * ratio by height() * ratio, rounded up, where the
//   ratio is the screen's device pixel ratio (2 on a screen scaled 200 %).
//   It is shown one canvas pixel to one screen pixel, so what is drawn on it
//   is sharp. On a screen of ratio 1 the canvas is the widget's size.
#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "platform/canvas.h"

namespace platform {

class paint_box : public QWidget {
  Q_OBJECT
 public:
  explicit paint_box(QWidget* parent = nullptr);
  ~paint_box() override;

  platform::canvas& surface() { return surface_; }
  const platform::canvas& surface() const { return surface_; }

  void invalidate();
  // The next paint starts from the canvas as it is (a new size still
  // clears it): a picture drawn over the last one row by row.
  void keep_canvas() { keep_ = true; }
  // Runs a pending paint at once (tests and start-up use it).
  void paint_now();
  bool paint_pending() const { return pending_; }
  // What was written to the canvas since it was last shown reaches the
  // screen now, or, when the screen was last drawn less than a frame ago,
  // once the frame is over.
  void show_now();
  bool painting() const { return painting_; }

  // The face colour the canvas is cleared to before each paint.
  bgr_color face_color() const;

  // Device pixels on or off (off when made); a change makes a new canvas.
  void set_device_pixels(bool on);
  // Canvas pixels per widget pixel: the screen's device pixel ratio when
  // the canvas was made with device pixels on, else 1.
  double pixel_ratio() const;

  std::function<void(paint_box&)> on_paint;

 signals:
  // The widget has drawn the canvas on the screen.
  void shown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // A move to a screen of another ratio makes a canvas of its pixels.
  bool event(QEvent* event) override;

 private:
  void run_paint();
  void flush();
  void apply_size();
  static void apply_deferred_sizes();

  platform::canvas surface_;
  QTimer flush_timer_;
  QElapsedTimer since_shown_;
  bool pending_ = false;
  bool keep_ = false;
  bool painting_ = false;
  bool size_deferred_ = false;
  bool device_pixels_ = false;
  double ratio_ = 1.0;  // the canvas's pixels per widget pixel
};

}  // namespace platform
