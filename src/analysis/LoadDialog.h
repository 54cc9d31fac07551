#pragma once
// The open dialog as the open commands use it: run it, read the chosen name, set the
// folder it starts in; the batch window's Add also lets it take several files under
// captions of its own. The open dialog window provides it; tests install a double.

#include <string>
#include <vector>

namespace analysis {

class LoadDialog {
 public:
  virtual ~LoadDialog() = default;
  // True when the user chose a file; FileName then holds it.
  virtual bool execute() = 0;

  // For the batch window's Add, which gives the defaults back afterwards: several files
  // at once, the OK button's caption and the window's.
  virtual void setMultiSelect(bool /*on*/) {}
  virtual void setAcceptCaption(const std::string& /*caption*/) {}
  virtual void setCaption(const std::string& /*caption*/) {}

  std::string FileName;
  // After an execute that chose files: all of them in order, FileName the first.
  std::vector<std::string> FileNames;
  std::string InitialDir;
};

// Stays owned by the caller; nullptr uninstalls it. Without one, Open is a cancel.
void installLoadDialog(LoadDialog* dialog);
LoadDialog* loadDialog();

}  // namespace analysis
