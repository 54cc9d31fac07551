/*
 * Stands in for the keymap window. Each show is logged, the sample count and smoothing flag are
 * set, and the fixed answer is returned.
 */
#include "support/AnsweringKeymap.h"

#include "analysis/Document.h"
#include "analysis/Utils.h"

namespace testing_support {

exporting::KeymapAnswer AnsweringKeymap::showModal(int helpContext, bool forMidiSave) {
  shows.push_back({helpContext, forMidiSave});
  exporting::KeymapCount = analysis::CountRegionSegments();
  doc::SmoothEndPoints = answer_.smooth;
  return answer_;
}

exporting::KeymapAnswer AnsweringKeymap::showForTrack() {
  exporting::KeymapAnswer answer = showModal(exporting::kKeymapHelpContext, false);
  // showModal has just pushed a Show, so back() is this call's record.
  shows.back().forTrack = true;
  return answer;
}

}  // namespace testing_support
