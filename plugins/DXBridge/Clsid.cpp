/*
 * Builds the identifier from the ID and the label, character by character. A null label adds
 * nothing, giving e.g. "LADSPA-5-".
 */
#include "Clsid.h"

namespace dxbridge {

std::string clsidOf(unsigned long uniqueId, const char* label) {
  std::string text = "LADSPA-" + std::to_string(uniqueId) + "-";
  for (const char* c = label ? label : ""; *c; ++c) {
    const char ch = *c;
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                       (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    text += plain ? ch : '_';
  }
  return text;
}

}  // namespace dxbridge
