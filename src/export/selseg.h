#pragma once
// The popup Save Segment: the segment under the pointer.

#include "export/SaveThread.h"

namespace exporting {

class tsaveselseg final : public SaveThread {
 public:
  explicit tsaveselseg(SaveJob job);
};

}  // namespace exporting
