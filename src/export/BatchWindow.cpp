/*
 * Keeps one installed window behind batchWindow(). With none installed, it falls back to a static
 * one that reports not visible and no files. The pointer is held, never owned.
 */
#include "export/BatchWindow.h"

namespace exporting {

namespace {

class NoBatchWindow final : public BatchWindow {
 public:
  bool visible() const override { return false; }
  int32_t fileCount() const override { return 0; }
};

const BatchWindow* installed = nullptr;

}  // namespace

const BatchWindow& batchWindow() {
  static const NoBatchWindow none;
  return installed ? *installed : none;
}

void installBatchWindow(const BatchWindow* window) { installed = window; }

}  // namespace exporting
