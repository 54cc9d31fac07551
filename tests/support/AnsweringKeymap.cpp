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

}  // namespace testing_support
