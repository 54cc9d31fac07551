#pragma once
// The work of every WAV/AIFF save thread: writes the planned files through the writer's
// parameter form with the job's format and level, checks each, and counts every file
// that failed. An exception is a failed file. No widget and no shared variable.

#include <functional>
#include <string>

#include "analysis/WaveWriter.h"
#include "export/SaveJob.h"

namespace exporting {

// Writes one file; true when it was written. The writer by default.
using FileWriter = std::function<bool(const std::string& name, int64_t start, int64_t length,
                                      int mode, const analysis::WaveFormat& format,
                                      uint8_t level)>;

SaveResult runSave(const SaveJob& job);
SaveResult runSave(const SaveJob& job, const FileWriter& write);

}  // namespace exporting
