#include "export/KeymapSettings.h"

#include "analysis/Document.h"

namespace exporting {

namespace {

KeymapSettings* installed = nullptr;

}  // namespace

KeymapAnswer KeymapStandIn::showModal() {
  constexpr uint8_t kStartLevel = 30;
  doc::SmoothEndPoints = true;
  return {true, true, kStartLevel};
}

KeymapSettings& keymapSettings() {
  static KeymapStandIn standIn;
  return installed ? *installed : standIn;
}

void installKeymapSettings(KeymapSettings* settings) { installed = settings; }

uint8_t smoothingLevel(const KeymapAnswer& answer) { return answer.smooth ? answer.level : 0; }

}  // namespace exporting
