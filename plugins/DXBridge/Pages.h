#pragma once
// The property pages of the set-up plug-in: a widget per 8 input control ports, child of
// the program's page host at the origin it gives. A row shows the port's name, a slider
// (a check box for a toggle) and the value. Pages are built on first show.

#include <QPointer>
#include <QWidget>

#include <vector>

#include "Filter.h"

namespace dxbridge {

constexpr int kSheetWidth = 360;
constexpr int kSheetTop = 24;
constexpr int kRowHeight = 36;
constexpr int kSliderSteps = 1000;

// Slider positions of one port and back: 1000 steps (geometric for a logarithmic port
// with a positive lower bound), one per integer for an integer port; an unbounded side
// is ranged around the start value.
class SliderScale {
 public:
  explicit SliderScale(const ControlPort& port);
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  float valueAt(int position) const;
  // The nearest step to value.
  int positionOf(float value) const;

 private:
  bool integer_ = false;
  bool geometric_ = false;
  double low_ = 0, high_ = 1;
  int minimum_ = 0, maximum_ = kSliderSteps;
};

int sheetHeight(const Filter& filter);

class Pages {
 public:
  Pages(QWidget* host, Filter& filter);
  ~Pages();
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  void setOrigin(int x, int y);
  void show(int page);
  void kill(int page);
  // Every built page shows the values again.
  void sync();

 private:
  QWidget* build(int page);
  void syncPage(int page);

  QPointer<QWidget> host_;
  Filter& filter_;
  QPoint origin_;
  std::vector<QPointer<QWidget>> pages_;
};

}  // namespace dxbridge
