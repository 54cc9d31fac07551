#pragma once
// Answers the keymap settings in place of the window: each show records its help
// context and MIDI flag, counts the samples to map as the window's show does (the points
// in use inside the region) and sets SmoothEndPoints to the answer's box.

#include <vector>

#include "export/KeymapSettings.h"

namespace testing_support {

class AnsweringKeymap final : public exporting::KeymapSettings {
 public:
  struct Show {
    int helpContext;
    bool forMidiSave;
    bool forTrack = false;
  };
  explicit AnsweringKeymap(exporting::KeymapAnswer answer) : answer_(answer) {}
  // With the snapshot's box and level, OK.
  explicit AnsweringKeymap(const exporting::KeymapSnapshot& snapshot)
      : answer_{true, snapshot.smooth, uint8_t(snapshot.level), snapshot} {}

  exporting::KeymapAnswer showModal(int helpContext, bool forMidiSave) override;
  exporting::KeymapSnapshot current() const override { return answer_.snapshot; }
  exporting::KeymapAnswer showForTrack() override;

  std::vector<Show> shows;
  int shown() const { return int(shows.size()); }

 private:
  exporting::KeymapAnswer answer_;
};

}  // namespace testing_support
