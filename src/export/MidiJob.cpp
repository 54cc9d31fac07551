/*
 * Copies the loop's length, its tempo and the keymap into a MidiJob on the calling thread,
 * together with a segments save job, so the MIDI thread reads only this copy.
 */
#include "export/MidiJob.h"

#include "analysis/Document.h"

namespace exporting {

MidiJob makeMidiJob(const std::string& name, const KeymapSnapshot& keymap, uint8_t midiFormat,
                    bool saveFilterEnable) {
  MidiJob job;
  job.save = makeSaveJob(SaveKind::Segments, name);
  job.loopBars = doc::LoopBars;
  job.loopBeats = doc::LoopBeats;
  job.loopTempo = doc::LoopTempo;
  job.midiFormat = midiFormat;
  job.saveFilterEnable = saveFilterEnable;
  job.keymap = keymap;
  return job;
}

}  // namespace exporting
