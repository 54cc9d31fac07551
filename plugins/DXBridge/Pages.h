#pragma once
// The property pages of the set-up plug-in: a widget per 8 input control ports, child of
// the program's page host at the origin it gives. A row shows the port's name, a slider
// (a check box for a toggle) and the value. Pages are built on first show.

#include <QPointer>
#include <QWidget>

#include <vector>

#include "Filter.h"
#include "SliderScale.h"

namespace dxbridge {

constexpr int kSheetWidth = 360;
constexpr int kSheetTop = 24;
constexpr int kRowHeight = 36;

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
