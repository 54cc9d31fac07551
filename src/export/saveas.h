#pragma once
// Save As: the whole sample to the chosen name.

#include "export/SaveThread.h"

namespace exporting {

class tsaveas final : public SaveThread {
 public:
  explicit tsaveas(SaveJob job);
};

}  // namespace exporting
