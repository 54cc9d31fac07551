#pragma once
// The property pages of the set-up plug-in: a widget per 8 input control ports, child of
// the program's page host at the origin it gives. A row shows the port's name, a slider
// (a check box for a toggle) and the value. Pages are built on first show. Every name
// reads whole: the name column grows with the longest name up to a limit, longer names
// wrap onto more lines and their rows grow with them, and each name is its own tooltip.

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "Filter.h"
#include "SliderScale.h"

namespace dxbridge {

// Where the rows of a sheet go in the pages' font.
struct SheetLayout {
  int nameWidth = 0;
  std::vector<int> rowTops;     // per control, from the top of its page
  std::vector<int> nameHeights; // per control
  int width = 0;
  int height = 0;  // of the tallest page
};
SheetLayout sheetLayout(const Filter& filter, const QFont& font);

class Pages {
 public:
  Pages(QWidget* host, Filter& filter);
  ~Pages();
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  int width() const { return layout_.width; }
  int height() const { return layout_.height; }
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
  SheetLayout layout_;
  QPoint origin_;
  std::vector<QPointer<QWidget>> pages_;
};

}  // namespace dxbridge
