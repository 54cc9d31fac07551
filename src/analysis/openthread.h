#pragma once
// The load thread. It does no work of its own: each of its five steps runs on the main
// thread through synchronize(), so the document is replaced there while the window is
// disabled.

#include "analysis/WavParser.h"
#include "platform/Thread.h"

namespace analysis {

class ttload final : public platform::Thread {
 protected:
  void execute() override;

 private:
  void PrepareLoad();
  void ResetDocument();
  void ReadFile();
  void ShowFileInfo();
  void EnableEditor();
  void TellIncomplete();

  // The read failed and the document is closed; the last two steps are left out.
  bool readFailed_ = false;
  SoundDataExtent extent_;
};

// The load's last two steps, also run for audio that came from elsewhere (a received
// sample): the title, with the "*" when the audio is not the file's, and the format in
// status panel 1; then the editor made ready for the sample with `bars` bars and 0
// beats, the analysis pending.
void ShowFileInfo(bool modified);
void EnableEditor(int bars);
// The channel state of a fresh sample: stereo linked, both channel items ticked and
// enabled only for stereo, the format with " mono" or " stereo" in status panel 1.
void SetLoadedChannels();

}  // namespace analysis
