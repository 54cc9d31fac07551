/*
 * Sets up the bank tests' document and jobs. The scenario methods write the shared document
 * globals that makeBankJob reads, so they must run before job(). Each job gets a constant clock
 * and a GUID source that counts its successful calls in guidsTaken. manySamples builds a job and
 * then replaces its planned segments.
 */
#include "BankFixture.h"

#include <string>

#include "analysis/Document.h"

namespace bank_fixture {

analysis::Guid fixedGuid(int n) {
  analysis::Guid guid{};
  // The uint8_t cast keeps the low byte of 0x10 × n plus the index, so n = 1 gives 0x10, 0x11,
  // 0x12 and so on.
  for (size_t i = 0; i < guid.size(); ++i) guid[i] = uint8_t(0x10 * n + int(i));
  return guid;
}

void BankTest::SetUp() {
  SaveTest::SetUp();
  keymap = {};
  keymap.smooth = false;
  doc::CurrentFile = path("loop.wav");
}

exporting::BankJob BankTest::job(const std::string& name, bool dls, bool gig, bool splitLinked) {
  exporting::BankJob job = exporting::makeBankJob(name, keymap, 0, dls, gig, splitLinked);
  job.clock = [] { return exporting::BankDate{2026, 12, 14}; };
  job.guid = [this](analysis::Guid& guid) {
    if (guidFails) return false;
    // Pre-incrementing makes the first GUID fixedGuid(1), and a failed call leaves the count
    // unchanged. The lambda holds this, so the job must not outlive the fixture.
    guid = fixedGuid(++guidsTaken);
    return true;
  };
  return job;
}

void BankTest::scenarioA() {
  setSample(1, 4000);
  setLocators(0, 4000);
  setPoints({{1000}, {2000}, {3000}});
}

void BankTest::scenarioB(const std::vector<save_fixture::Point>& points, bool linked) {
  setSample(2, 16000);
  setLocators(1000, 15000);
  setPoints(points);
  doc::StereoLinked = linked;
  doc::FirstChannel = 1;
  doc::LastChannel = linked ? 1 : 2;
}

exporting::BankJob BankTest::manySamples(const std::string& name, int samples) {
  setSample(1, 4 * int64_t(samples));
  exporting::BankJob bank = job(name, false, false);
  exporting::BankPass& pass = bank.passes.at(0);
  pass.segments.clear();
  for (int k = 0; k < samples; ++k) pass.segments.push_back({{}, 4 * int64_t(k), 4, 1, 1, k + 1});
  // Width is the digit count of samples + 1: 16383 samples give "16384", width 5.
  pass.width = int(std::to_string(samples + 1).size());
  return bank;
}

}  // namespace bank_fixture
