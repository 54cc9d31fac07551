#include "export/KeymapSettings.h"

#include "analysis/Document.h"

namespace exporting {

namespace {

KeymapSettings* installed = nullptr;

}  // namespace

KeymapAnswer KeymapStandIn::showModal(int, bool) {
  const KeymapSnapshot start;
  doc::SmoothEndPoints = start.smooth;
  return {true, start.smooth, uint8_t(start.level), start};
}

KeymapSettings& keymapSettings() {
  static KeymapStandIn standIn;
  return installed ? *installed : standIn;
}

void installKeymapSettings(KeymapSettings* settings) { installed = settings; }

bool keymapSettingsInstalled() { return installed != nullptr; }

uint8_t smoothingLevel(const KeymapAnswer& answer) { return answer.smooth ? answer.level : 0; }

}  // namespace exporting
