#pragma once
// The open file's date as the focus reload compares it: read with stat(), so a FIFO, a
// device or a file on a stalled mount is never opened for it.

#include <string>

#include "analysis/Document.h"

namespace analysis {

// exists is false when stat() fails; the other fields are then 0.
doc::FileStamp fileStamp(const std::string& path);
// Anything stat() finds: a file, a folder, a FIFO.
bool fileExists(const std::string& path);

// FileDate := the open file's stamp. The save commands call it after writing the open
// file, so their own write does not count as a change made elsewhere.
void RefreshFileDate();

}  // namespace analysis
