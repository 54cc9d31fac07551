#pragma once
// Save Segments In Loop: each segment between the locators as a numbered file.

#include "export/SaveThread.h"

namespace exporting {

class TCutWave final : public SaveThread {
 public:
  explicit TCutWave(SaveJob job);
};

}  // namespace exporting
