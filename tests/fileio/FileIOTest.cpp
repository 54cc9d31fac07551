// A GigaSampler save tells FileIO of the new file once it is complete. The program runs
// from a folder of its own, so the only FileIO it can load is the one its CTest entry
// puts on LD_LIBRARY_PATH: the shipped one, the recording one, one without the export,
// or none (BL_FILEIO_EXPECT names which).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "export/BankJob.h"
#include "export/FileIONotifier.h"
#include "export/fontsave.h"
#include "platform/Dialogs.h"
#include "support/RecordingBoxes.h"
#include "support/WaveFixtures.h"

namespace {

using testing_support::RecordingBoxes;

// Mono, 4000 bytes, sample n holding n, points 1000, 2000, 3000.
exporting::BankJob monoGig(const std::string& name) {
  std::vector<int16_t> samples(2000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i);
  const fixtures::Bytes data = fixtures::pcm16(samples, fixtures::Order::Little);
  doc::SampleStream.clear();
  doc::SampleStream.writeAt(0, data.data(), int64_t(data.size()));
  doc::SampleSize = 4000;
  doc::SampleChannels = 1;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::LeftLocator = 0;
  doc::RightLocator = 4000;
  doc::SegmentPoints = {};
  for (int i = 1; i <= 3; ++i) {
    doc::SegmentPoints[size_t(i)].Position = uint32_t(1000 * i);
    doc::SegmentPoints[size_t(i)].Channel = 1;
  }
  doc::SegmentPoints[4].Position = 4000;
  doc::SegmentCount = 3;
  exporting::KeymapSnapshot keymap;
  keymap.smooth = false;
  exporting::BankJob job = exporting::makeBankJob(name, keymap, 0, true, true, false);
  job.guid = [](analysis::Guid& guid) {
    guid.fill(0x5A);
    return true;
  };
  return job;
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FileIO, AfterACompleteGigaSamplerFile) {
  const char* expect = std::getenv("BL_FILEIO_EXPECT");
  ASSERT_TRUE(expect) << "run through its CTest entries";
  const std::string variant = expect;
  // The variants run at once: a folder each.
  const std::filesystem::path folder =
      std::filesystem::path(fixtures::scratchPath("x")).parent_path() / variant;
  std::filesystem::create_directories(folder);
  const std::string log = (folder / "fileio.log").string();
  setenv("BL_FILEIO_LOG", log.c_str(), 1);
  RecordingBoxes boxes;
  platform::installDialogService(&boxes);

  // A DLS file tells nobody; the GigaSampler file after it once it is complete.
  exporting::BankJob dls = monoGig((folder / "kit.dls").string());
  dls.isGig = false;
  EXPECT_EQ(exporting::runBankSave(dls).written.size(), 1u);
  const std::string gig = (folder / "kit.gig").string();
  const exporting::BankSaveResult result = exporting::runBankSave(monoGig(gig));
  platform::installDialogService(nullptr);
  EXPECT_EQ(result.written, std::vector<std::string>{gig});
  EXPECT_EQ(std::filesystem::file_size(gig), 10688u);

  std::vector<std::string> texts;
  for (const auto& box : boxes.boxes) {
    EXPECT_EQ(box.icon, platform::BoxIcon::Error);
    EXPECT_EQ(box.buttons, std::vector<platform::BoxButton>{platform::BoxButton::Ok});
    texts.push_back(box.text);
  }
  if (variant == "none") {
    EXPECT_EQ(texts, std::vector<std::string>{exporting::kFileIoMissingText});
  } else if (variant == "noexport") {
    EXPECT_EQ(texts, std::vector<std::string>{exporting::kFileIoExportMissingText});
  } else {
    EXPECT_TRUE(texts.empty());
  }
  if (variant == "record")
    EXPECT_EQ(readText(log), "call " + gig + " 10688\nunload\n");
  else
    EXPECT_FALSE(std::filesystem::exists(log));
  std::filesystem::remove_all(folder);
}

}  // namespace
