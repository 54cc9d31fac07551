/*
 * Keeps the installed host; until one is installed, callers get a static host whose steps do
 * nothing.
 */
#include "analysis/DocumentHost.h"

namespace analysis {

namespace {
DocumentHost* installed = nullptr;
}

void installDocumentHost(DocumentHost* host) { installed = host; }

DocumentHost& documentHost() {
  static DocumentHost nothing;
  return installed ? *installed : nothing;
}

}  // namespace analysis
