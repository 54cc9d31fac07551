/*
 * Reads a .syx file through the syxinfo.py support script and turns its output into one message
 * entry per parsed pair. The byte overload writes the bytes to log.syx in a temporary folder, then
 * reads that path. A skip reason or error from the script is passed on with no messages.
 */
#include "support/MidoSyx.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/TempFolder.h"
#include "support/Tools.h"

namespace testing_support {

std::vector<size_t> MidoSyxResult::lengths() const {
  std::vector<size_t> out;
  for (const MidoSyxMessage& m : messages) out.push_back(m.length);
  return out;
}

bool MidoSyxResult::allFramed() const {
  return std::all_of(messages.begin(), messages.end(), [](const MidoSyxMessage& m) { return m.framed; });
}

MidoSyxResult midoReadSyx(const std::string& path) {
  MidoSyxResult result;
  const ScriptRun run = runSupportScript("syxinfo.py", {path});
  result.skipReason = run.skipReason;
  result.error = run.error;
  if (!run.skipReason.empty() || !run.error.empty()) return result;
  std::istringstream lines(run.out);
  MidoSyxMessage message;
  // Each output pair is a length, then a framing word; only "framed" sets framed, and reading
  // stops at the first pair that does not parse.
  for (std::string framing; lines >> message.length >> framing;) {
    message.framed = framing == "framed";
    result.messages.push_back(message);
  }
  return result;
}

MidoSyxResult midoReadSyx(const std::vector<uint8_t>& syx) {
  const TempFolder folder("blsyx");
  const std::string path = (folder.path() / "log.syx").string();
  {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(syx.data()), std::streamsize(syx.size()));
    if (!file) {
      MidoSyxResult failed;
      failed.error = "cannot write " + path;
      return failed;
    }
  }
  return midoReadSyx(path);
}

}  // namespace testing_support
