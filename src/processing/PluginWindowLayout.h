#pragma once
// Where the plug-in window puts its parts for a page of the plug-in's sheet size, and
// where the window goes in the screen's work area.

#include <QRect>

namespace processing {

struct PluginWindowLayout {
  QRect window;         // in screen coordinates
  QRect plugTab;        // the page host, in the window
  QRect profileBox;
  int removeLeft = 0;   // in the profile box
  int saveAsLeft = 0;
  int presetboxWidth = 0;
  QRect processGroup;
  int processBoxTop = 0;  // in the process group
  int selLabelTop = 0;
  int processButtonTop = 0;
  int cancelButtonTop = 0;
};

// The page host's corner and the process group's width, fixed by the window's design.
constexpr int kPlugTabLeft = 10;
constexpr int kPlugTabTop = 56;
constexpr int kProfileBoxLeft = 10;
constexpr int kProfileBoxTop = 4;
constexpr int kProfileBoxHeight = 48;
constexpr int kProcessGroupWidth = 97;
constexpr int kProcessGroupTop = 52;
// The tab strip above the page.
constexpr int kTabStripHeight = 29;

PluginWindowLayout layoutPluginWindow(int sheetWidth, int sheetHeight, const QRect& workArea);

}  // namespace processing
