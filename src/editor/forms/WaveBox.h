#pragma once
// A paint box that shows an off-screen picture: opaque (nothing is erased), with a
// guard against a nested paint and a flag for its first resize. OnPaint runs first so
// the owner can rebuild a stale picture; then the picture is copied, then the overlay.

#include <QImage>
#include <QWidget>

#include <functional>

class QPainter;

class TWaveBox : public QWidget {
  Q_OBJECT
 public:
  explicit TWaveBox(QWidget* parent = nullptr);

  // Runs inside paintEvent before the copy; it may redraw the picture, never open a box.
  std::function<void(TWaveBox&)> OnPaint;
  // Drawn over the copied picture (the play cursor and guide lines).
  std::function<void(QPainter&)> OnOverlay;

  // The picture shown; it stays owned by the caller. Null shows white.
  void setPicture(const QImage* picture) { picture_ = picture; }
  bool Resized() const { return resized_; }
  bool painting() const { return painting_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DoLockedPaint();

  const QImage* picture_ = nullptr;
  bool painting_ = false;
  bool resized_ = false;
};
