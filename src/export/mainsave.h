#pragma once
// Save: the whole sample to CurrentFile.

#include "export/SaveThread.h"

namespace exporting {

class tmainsave final : public SaveThread {
 public:
  explicit tmainsave(SaveJob job);
};

}  // namespace exporting
