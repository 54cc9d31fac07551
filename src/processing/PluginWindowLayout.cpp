/*
 * Derives every position from the page size: a 300 x 200 sheet gives a 310 x 229 page host and a
 * 430 x 315 window, placed at 745, 362 in a 1920 x 1040 work area at 0,0 (362.5 rounds to even).
 */
#include "processing/PluginWindowLayout.h"

#include <algorithm>

#include "platform/Rounding.h"

namespace processing {

PluginWindowLayout layoutPluginWindow(int sheetWidth, int sheetHeight, const QRect& workArea) {
  PluginWindowLayout l;
  // At least 160 each way, so a tiny sheet still gets a usable page.
  l.plugTab = QRect(kPlugTabLeft, kPlugTabTop, std::max(sheetWidth + 10, 160),
                    std::max(sheetHeight + kTabStripHeight, 160));
  const int width = l.plugTab.width() + 120;
  const int height = l.plugTab.height() + 86;
  const int left = workArea.left() + platform::RoundHalfEven<int>((workArea.width() - width) / 2.0);
  const int top = workArea.top() + platform::RoundHalfEven<int>((workArea.height() - height) / 2.0);
  l.window = QRect(left, top, width, height);

  l.profileBox = QRect(kProfileBoxLeft, kProfileBoxTop, width - 20, kProfileBoxHeight);
  l.removeLeft = l.profileBox.width() - 48;
  l.saveAsLeft = l.removeLeft - 51;
  l.presetboxWidth = l.saveAsLeft - 31;
  const int groupHeight = height - 82;
  l.processGroup = QRect(l.profileBox.left() + l.profileBox.width() - kProcessGroupWidth,
                         kProcessGroupTop, kProcessGroupWidth, groupHeight);
  // For that 315-high window the group is 233 high and the process box top 102.
  l.processBoxTop = platform::RoundHalfEven<int>(groupHeight * 0.437);
  l.selLabelTop = l.processBoxTop - 18;
  l.processButtonTop = groupHeight - 33;
  l.cancelButtonTop = l.processButtonTop - 31;
  return l;
}

}  // namespace processing
