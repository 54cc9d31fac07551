#pragma once
// A locator button under the waveform ("L" or "R"): a small drawn button that never
// takes the focus and hands its mouse events to the window, so a drag moves it freely
// (a stock push button would take the press for its own click).

#include <QString>
#include <QWidget>

#include <functional>

class QMouseEvent;

class LocatorButton : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 19;
  static constexpr int kHeight = 21;

  LocatorButton(const QString& caption, const QString& hint, QWidget* parent);

  using MouseHandler = std::function<void(QMouseEvent&)>;
  MouseHandler OnMouseDown;
  MouseHandler OnMouseMove;
  MouseHandler OnMouseUp;

  QString caption() const { return caption_; }
  QSize sizeHint() const override { return {kWidth, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  bool down_ = false;
};
