#pragma once
// What the waveform view's drawing needs besides the document: the sizes of the three
// paint boxes, the colours, the icon and bar switches, the icons, and the off-screen
// pictures it draws into. The main window owns one, keeps it up to date and hands it to
// RenderWave, FilterPoints and DrawBars; its widgets only show the pictures.

#include <QColor>
#include <QImage>

#include <cstdint>

#include "editor/Settings.h"

namespace editor {

inline constexpr const char* kFoundOverflowWarning =
    "Found points may exceed 8192;\r\nTry cutting the file into smaller pieces!";

struct WaveDisplay {
  // ---- Sizes at the call; negative ones count as 0 ----
  int Width = 0;  // Paintbox1
  int Height = 0;
  int BarWidth = 0;  // PaintBox2
  int BarHeight = 0;
  int TopBarWidth = 0;  // Paintbox3
  int TopBarHeight = 0;
  int BarSplit = 9;  // where the region bar begins inside PaintBox2

  // ---- Colours and switches ----
  WaveColourTable WaveColours = kStartWaveColours;
  QColor ButtonFace{0xF0, 0xF0, 0xF0};  // the inside of the frame without a file
  bool ShowSampleIcons = true;
  bool ShowLockIcons = true;
  bool ShowDisabledIcons = true;
  bool SelectionBarChecked = true;  // "Selection Bar"
  bool RegionBarChecked = true;     // "Region bar"
  bool SliderEnabled = false;       // TrackBar1: strokes are drawn only while it is enabled
  bool LeftChannelChecked = true;   // "&Left Channel"
  bool RightChannelChecked = true;  // "&Right Channel"

  // ---- Icons, 15 x 15 ----
  QImage Image1;  // a point in use
  QImage Image2;  // a locked point
  QImage Image3;  // a disabled point

  // ---- Pictures (Format_RGB32), sized by the drawing ----
  QImage WaveImage;       // what Paintbox1 shows
  QImage CleanWaveImage;  // the same without cut lines and icons
  QImage PaintBox2Image;  // segment bar over region bar
  QImage Paintbox3Image;  // the top channel's selected segment

  // ---- The drawing's own state ----
  uint32_t WarnedOverflowRaises = 0;  // FoundOverflowRaises at the last warning
  bool DrawingBars = false;           // DrawBars' re-entry guard
};

// Colours and switches from the remembered settings.
void takeSettings(WaveDisplay& display, const Settings& from);

// What a redraw leaves for the window to do after the paint.
struct [[nodiscard]] RedrawOutcome {
  bool WarnFoundOverflow = false;  // show kFoundOverflowWarning once, after the paint
};

}  // namespace editor
