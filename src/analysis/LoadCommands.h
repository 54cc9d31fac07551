#pragma once
// The commands that open a file: Open, a drop, the reopen list and Revert. Each asks
// what it must, checks the file and starts the load; when it ends without a load, the
// open document gets its device back.

#include <string>
#include <vector>

namespace analysis {

// File, "&Open..." and the "Open file" button.
void OpenFile();
// Files dropped on the window, local paths in the order given; the first one counts.
void WMDropFiles(const std::vector<std::string>& paths);
// A reopen item, 0 for SubOpenItem1 .. 3 for SubOpenItem4.
void SubOpenItem1Click(int index);
// File, "&Revert".
void RevertItemClick();

}  // namespace analysis
