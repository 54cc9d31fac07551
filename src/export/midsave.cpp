/*
 * Runs the MIDI template save one channel pass at a time. Each pass's file name goes into the
 * written list, or into the failed list with its reason, or is only counted as refused. The job
 * then runs on a worker thread, and its done callback receives the finished thread on the main
 * thread.
 */
#include "export/midsave.h"

#include "export/ChannelPass.h"
#include "export/MidiTemplate.h"
#include "platform/Dialogs.h"

namespace exporting {

namespace {

void ShowMidiSaveError(const std::string& reason) {
  platform::messageBox(platform::BoxIcon::Error, platform::withReason(kMidiSaveErrorText, reason));
}

const char* refusalText(MidiRefusal refusal) {
  return refusal == MidiRefusal::KeyOutOfRange ? kKeysExceededText : kNothingToSaveText;
}

}  // namespace

MidiSaveResult runMidiSave(const MidiJob& job) {
  MidiSaveResult result;
  for (const ChannelPass& pass : channelPasses(job.save)) {
    const std::string name = midiPassName(job.save.name, pass);
    const MidiWrite write = WriteMidiTemplate(name, job, pass);
    // A refused pass is counted and warned about, but its name goes into neither list; the loop
    // then moves on to the next pass.
    if (write.refusal != MidiRefusal::None) {
      ++result.refused;
      platform::messageBox(platform::BoxIcon::Warning, refusalText(write.refusal));
      continue;
    }
    if (write.status.saved) {
      result.written.push_back(name);
      continue;
    }
    // failed and reasons are pushed together, so the same index in both vectors refers to the same
    // pass.
    result.failed.push_back(name);
    result.reasons.push_back(write.status.reason);
    ShowMidiSaveError(write.status.reason);
  }
  return result;
}

platform::Thread* startMidiSaveThread(std::unique_ptr<tmidisave> thread,
                                      std::function<void(const tmidisave&)> done) {
  return startWorkerThreadOf(std::move(thread), std::move(done));
}

}  // namespace exporting
