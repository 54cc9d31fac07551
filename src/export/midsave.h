#pragma once
// The MIDI template save: one file per channel pass, each built from the job alone and
// saved in one piece. A pass that cannot be written says so in a box (shown on the main
// thread while the thread waits) and the next pass runs; nothing is retried.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/MidiJob.h"
#include "export/SaveThread.h"
#include "platform/Thread.h"

namespace exporting {

inline constexpr const char* kMidiSaveErrorText =
    "Error saving midi file;\r\nMay be insufficent disk space\r\nor file of same name may be open";
inline constexpr const char* kKeysExceededText = "WARNING! -  Samples exceed available notes";

struct MidiSaveResult {
  std::vector<std::string> written;
  std::vector<std::string> failed;   // each with its reason in `reasons`
  std::vector<std::string> reasons;
  int refused = 0;  // passes whose keys or tempo do not fit a MIDI file
};

// The passes' work, on whatever thread runs it.
MidiSaveResult runMidiSave(const MidiJob& job);

class tmidisave final : public JobThread<MidiJob, MidiSaveResult, runMidiSave> {
 public:
  using JobThread::JobThread;
};

// Started as every save thread is; `done` runs on the main thread with the finished
// thread.
platform::Thread* startMidiSaveThread(std::unique_ptr<tmidisave> thread,
                                      std::function<void(const tmidisave&)> done);

}  // namespace exporting
