#pragma once
// The save commands' window: a main window with a mono document whose sample n holds n,
// a folder T of the test's own for the files, and the wait for the save thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/AnsweringKeymap.h"
#include "support/MainFormFixture.h"

namespace editor_testing {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::filesystem::path& file);
// Mono sample n holds n: the source bytes from..to as the test works them out.
Bytes monoSource(int64_t from, int64_t to, bool bigEndian);
Bytes tail(const Bytes& bytes, size_t from);

class SaveWindowFixture : public MainFormFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A mono document of `bytes` bytes, edited, open from `file`, its region the whole sample.
  void loadMono(int64_t bytes, const std::string& file);
  // The points in use, all locked on the mono channel, so that a repaint's rebuild of
  // the points in use gives them again.
  static void setPoints(const std::vector<uint32_t>& positions);
  // Until the last save thread, and any it started, has ended.
  static void waitForSave();

  std::string title() const;
  // The texts of the boxes shown so far.
  static std::vector<std::string> boxTexts();
  // `keymap` answers the keymap settings from now on.
  void installKeymap(const exporting::KeymapSnapshot& snapshot);
  void installKeymap(const exporting::KeymapAnswer& answer);

  std::unique_ptr<TMainForm> window;
  std::unique_ptr<testing_support::AnsweringKeymap> keymap;
  std::filesystem::path T;
};

}  // namespace editor_testing
