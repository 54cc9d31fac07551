/*
 * Copies the remembered colours and the icon and bar switches into the display; sizes, pictures
 * and the slider and channel ticks keep their values.
 */
#include "editor/WaveDisplay.h"

namespace editor {

void takeSettings(WaveDisplay& display, const Settings& from) {
  display.WaveColours = from.WaveColours;
  display.ShowSampleIcons = from.ShowSampleIcons;
  display.ShowLockIcons = from.ShowLockIcons;
  display.ShowDisabledIcons = from.ShowDisabledIcons;
  display.SelectionBarChecked = from.ShowSegmentBar;
  display.RegionBarChecked = from.ShowRegionBar;
}

}  // namespace editor
