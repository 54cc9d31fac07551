#pragma once
// Save Region Defined In Loop.

#include "export/SaveThread.h"

namespace exporting {

class ttsregion final : public SaveThread {
 public:
  explicit ttsregion(SaveJob job);
};

}  // namespace exporting
