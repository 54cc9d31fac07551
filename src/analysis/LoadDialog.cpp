/*
 * A single global pointer holds the installed dialog, and installing replaces it.
 */
#include "analysis/LoadDialog.h"

namespace analysis {

namespace {
LoadDialog* installed = nullptr;
}

void installLoadDialog(LoadDialog* dialog) { installed = dialog; }

LoadDialog* loadDialog() { return installed; }

}  // namespace analysis
