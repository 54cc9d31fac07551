#pragma once
// The small progress window of a plug-in run: frameless, on top, centred on the screen,
// dragged by its body; Cancel (or Esc) asks the run to stop after its current block.

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TProcessForm final : public QWidget {
  Q_OBJECT
 public:
  explicit TProcessForm(std::function<void()> cancel);

  void CoolBtn1Click();
  // The percentage, from the main thread.
  void setProgress(int percent);

  QLabel* CoolLabel1 = nullptr;
  QProgressBar* Gauge = nullptr;
  QPushButton* CoolBtn1 = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::function<void()> cancel_;
  QPoint dragFrom_;
};
