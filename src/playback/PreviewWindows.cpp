/*
 * Keeps one non-owning pointer per slot and asks the windows in slot order.
 */
#include "playback/PreviewWindows.h"

#include <array>
#include <cstddef>

namespace playback {

namespace {
std::array<PreviewWindow*, 2> installed{};
}  // namespace

void installPreviewWindow(PreviewSlot slot, PreviewWindow* window) {
  installed[static_cast<size_t>(slot)] = window;
}

bool previewTakesEndOfPlay() {
  for (PreviewWindow* window : installed) {
    if (!window || !window->previewShown()) continue;
    // A caption other than "Stop" is left alone, yet the window still takes the end.
    if (window->playCaption() == "Stop") window->setPlayCaption("Play");
    return true;
  }
  return false;
}

}  // namespace playback
