#pragma once
// What the keymap settings ask of the batch transfer window: whether it is on screen and
// how many files its list holds. Until that window keeps a list, nothing is installed
// and the answer is "not visible".

#include <cstdint>

namespace exporting {

class BatchWindow {
 public:
  virtual ~BatchWindow() = default;
  virtual bool visible() const = 0;
  virtual int32_t fileCount() const = 0;
};

// The installed window, or one that is never visible. The caller keeps ownership;
// nullptr uninstalls it.
const BatchWindow& batchWindow();
void installBatchWindow(const BatchWindow* window);

}  // namespace exporting
