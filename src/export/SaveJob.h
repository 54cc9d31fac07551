#pragma once
// Everything a save thread needs, taken on the main thread before it starts. The
// thread reads this and SampleStream only, so nothing it does can disturb the shared
// document, and a save gives the same files whatever the window does meanwhile.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/WaveWriter.h"

namespace exporting {

enum class SaveKind {
  Sample,           // Save and Save As: the whole sample
  Region,           // Save Region Defined In Loop
  SelectedSegment,  // Save Selected Segment
  SegmentAt,        // the popup Save Segment, at the pointer's x
  Segments,         // Save Segments In Loop: every segment between the locators
};

// Where the popup save was asked for: the pointer's x over the waveform (SaveClickX)
// and the waveform's width in pixels.
struct ViewClick {
  int32_t x = 0;
  int32_t width = 0;
};

struct SaveJob {
  SaveKind kind = SaveKind::Sample;
  std::string name;  // the chosen name (CurrentFile for Save)
  analysis::WaveFormat format;
  uint8_t level = 0;  // the effective smoothing level of every file

  int64_t sampleSize = 0;
  bool stereoLinked = false;
  bool fileLoaded = false;
  uint8_t firstChannel = 1;
  uint8_t lastChannel = 1;
  int64_t leftLocator = 0;
  int64_t rightLocator = 0;
  // The points in use, records 0 .. segmentCount + 1 (the sentinels included).
  std::vector<doc::TPointRecord> points;
  int32_t segmentCount = 0;
  int64_t selectedStart = 0;
  int64_t selectedEnd = 0;
  uint8_t selectedChannel = 1;
  bool soloLeft = false;
  int64_t viewStart = 0;
  int64_t viewLength = 0;
  ViewClick click;
  // Linked stereo saved as two channels, every point in each (the Pinnacle bank's
  // segment files): handed to the channel passes.
  bool splitLinked = false;

  bool stereo() const { return format.channels == 2; }
  bool channelsApart() const { return stereo() && !stereoLinked; }
};

// An offset with its two low bits cleared: the start of its stereo frame.
constexpr int64_t clearLowBits(int64_t offset) { return offset & ~int64_t(3); }

// The job of a command, read from the document now. The name may be set later, once
// the dialog has given it; everything else stays as it was when the command began.
SaveJob makeSaveJob(SaveKind kind, const std::string& name = {}, uint8_t level = 0,
                    ViewClick click = {});

// True when the job would write no audio: less than one frame between the locators,
// or an empty segment. The commands check it before any dialog and then warn with
// kNothingToSaveText instead of starting a thread.
bool rangeIsEmpty(const SaveJob& job);
inline constexpr const char* kNothingToSaveText = "Nothing to save: the range is empty.";

// Entries per pass of the segment length tables: up to 8192 points give 8193 files.
constexpr int kSegmentFilesPerPass = doc::kMaxPoints + 1;

// What a run did, handed to the completion handler.
struct SaveResult {
  int filesWritten = 0;
  int filesFailed = 0;  // over every pass
  // Per pass (index pass − 1), entry k − 1: the data bytes of segment file k after
  // smoothing. Only Save Segments In Loop fills them.
  std::array<std::vector<int32_t>, 2> lengths{std::vector<int32_t>(kSegmentFilesPerPass),
                                              std::vector<int32_t>(kSegmentFilesPerPass)};
  std::array<int32_t, 2> counts{};  // files of each pass
  std::vector<std::string> failedNames;
  std::string reason;  // the system's reason for the first failed file, when it gave one

  bool failed() const { return filesFailed > 0; }
};

}  // namespace exporting
