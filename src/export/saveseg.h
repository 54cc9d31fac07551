#pragma once
// Save Selected Segment.

#include "export/SaveThread.h"

namespace exporting {

class ttseg final : public SaveThread {
 public:
  explicit ttseg(SaveJob job);
};

}  // namespace exporting
