#pragma once
// A paint box that shows an off-screen picture: opaque (nothing is erased), with a
// guard against a nested paint and a flag for its first resize. OnPaint runs first so
// the owner can rebuild a stale picture; then the picture is copied, then the overlays.
// Mouse events go to the owner's handlers; the box tracks the mouse with no button held.

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class QMouseEvent;
class QPainter;

class TWaveBox : public QWidget {
  Q_OBJECT
 public:
  explicit TWaveBox(QWidget* parent = nullptr);

  // Runs inside paintEvent before the copy; it may redraw the picture, never open a box.
  std::function<void(TWaveBox&)> OnPaint;
  // Drawn over the copied picture in the order added (the play cursor, guide and moving
  // lines): each is state of its owner, never pixels drawn outside a paint.
  using Overlay = std::function<void(QPainter&)>;
  void addOverlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }

  using MouseHandler = std::function<void(QMouseEvent&)>;
  MouseHandler OnMouseDown;
  MouseHandler OnMouseMove;
  MouseHandler OnMouseUp;
  MouseHandler OnDblClick;

  // The picture shown; it stays owned by the caller. Null shows white.
  void setPicture(const QImage* picture) { picture_ = picture; }
  bool Resized() const { return resized_; }
  bool painting() const { return painting_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void DoLockedPaint();

  std::vector<Overlay> overlays_;
  const QImage* picture_ = nullptr;
  bool painting_ = false;
  bool resized_ = false;
};
