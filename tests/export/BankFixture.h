#pragma once
// The bank scenarios' document and jobs: keymap base 48, interval 0, smoothing off, bank
// name "Brackenloop"; the GUID source gives fixed bytes and counts its calls, the clock
// says 2026-12-14. Mono sample n holds n; stereo frame n holds (n, −n − 1).

#include <string>
#include <vector>

#include "SaveFixture.h"
#include "export/BankJob.h"

namespace bank_fixture {

// The n-th GUID the source gives: every byte 0x10 × n + its index.
analysis::Guid fixedGuid(int n);

class BankTest : public save_fixture::SaveTest {
 protected:
  void SetUp() override;
  // The command's job from the document, with the fixed clock and GUID source.
  exporting::BankJob job(const std::string& name, bool dls, bool gig, bool splitLinked = false);
  // Scenario A: mono, 4000 bytes, locators 0/4000, points 1000, 2000, 3000.
  void scenarioA();
  // Scenario B: stereo 16000 bytes, locators 1000/15000, the points given.
  void scenarioB(const std::vector<save_fixture::Point>& points, bool linked);
  // A SoundFont job of `samples` mono samples of two points each, side by side from byte
  // 0 of a mono sample just that long: more samples than a document's points can cut.
  exporting::BankJob manySamples(const std::string& name, int samples);

  exporting::KeymapSnapshot keymap;
  int guidsTaken = 0;
  bool guidFails = false;
};

}  // namespace bank_fixture
