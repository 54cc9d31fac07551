#pragma once
// The open dialog as the open commands use it: run it, read the chosen name, set the
// folder it starts in. The open dialog window provides it; tests install a double.

#include <string>

namespace analysis {

class LoadDialog {
 public:
  virtual ~LoadDialog() = default;
  // True when the user chose a file; FileName then holds it.
  virtual bool execute() = 0;

  std::string FileName;
  std::string InitialDir;
};

// Stays owned by the caller; nullptr uninstalls it. Without one, Open is a cancel.
void installLoadDialog(LoadDialog* dialog);
LoadDialog* loadDialog();

}  // namespace analysis
