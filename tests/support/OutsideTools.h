#pragma once
// The outside readers that check our WAV and AIFF files in bulk: soxi, sox and Debian's
// python3 with its wave and aifc modules (tests/support/wavinfo.py). A reader that
// cannot run gives a reason, for a skip.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Tools.h"

namespace testing_support {

struct Command {
  std::string program;
  std::vector<std::string> args;
};
// Runs the commands, a few at a time; results in the same order.
std::vector<ToolRun> runTools(const std::vector<Command>& commands);

// Empty when sox and soxi can be run, else why not.
std::string soxMissing();

// What soxi -r, -c, -b and -s report, one entry per path.
struct SoxInfo {
  int64_t rate = 0;
  int64_t channels = 0;
  int64_t bits = 0;
  int64_t samples = 0;
};
std::optional<std::vector<SoxInfo>> soxInfo(const std::vector<std::string>& paths);
// sox F -t raw -e signed -b 16 -L - for each path: the samples as little-endian bytes.
std::vector<std::optional<std::string>> soxSamples(const std::vector<std::string>& paths);

// What /usr/bin/python3's wave or aifc module reads, frames in the file's byte order.
struct PythonWaveInfo {
  int nchannels = 0;
  int sampwidth = 0;
  int framerate = 0;
  int64_t nframes = 0;
  std::string frames;
};
struct PythonWaveResult {
  std::string skipReason;  // set when python3 or one of its modules is missing
  std::string error;       // set when a file was refused
  std::vector<PythonWaveInfo> files;
};
PythonWaveResult pythonWaveInfo(const std::vector<std::string>& paths);

}  // namespace testing_support
