#pragma once
// The windows that preview files with a Play button of their own (the open dialog, the
// batch transfer window). When a play without loop ends while one of them shows, its
// button, not the main window's transport, takes the end.

#include <string>

namespace playback {

class PreviewWindow {
 public:
  virtual ~PreviewWindow() = default;
  virtual bool previewShown() const = 0;
  virtual std::string playCaption() const = 0;
  virtual void setPlayCaption(const std::string& caption) = 0;
};

// Asked in this order.
enum class PreviewSlot { OpenDialog, BatchTransfer };

// Stays owned by the caller; nullptr empties the slot.
void installPreviewWindow(PreviewSlot slot, PreviewWindow* window);

// The end of a play as the preview windows see it: the first one shown turns its "Stop"
// back to "Play". False when none shows, so the main window's Stop runs.
bool previewTakesEndOfPlay();

}  // namespace playback
