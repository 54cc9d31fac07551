// Save Mixman Track File: the segments of a mono loop, their timing as note events and
// the tempo, handed to the outside mixtrack library on the main thread. The window stays
// enabled; Busy alone pauses redrawing while the library writes.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/Tempo.h"
#include "analysis/Utils.h"
#include "editor/forms/MainForm.h"
#include "export/KeymapSettings.h"
#include "export/MixmanTrack.h"
#include "export/MixtrackLibrary.h"
#include "export/SaveJob.h"
#include "export/SaveNames.h"
#include "export/forms/SaveDialogs.h"
#include "export/forms/SaveSteps.h"
#include "platform/Bytes.h"
#include "platform/Dialogs.h"

namespace {

// A region with more segments than this is refused before any dialog opens.
constexpr int kMostPoints = 127;
constexpr const char* kStereoText = "Mixman Track Files can only be created from mono samples!";
constexpr const char* kTooManyText =
    "Too many samples - try reducing the sensitivity or saving a smaller section of the sample!";
constexpr const char* kWriteFailedText =
    "An error occurred when creating the track file!\r\nCheck that the file is not in use or "
    "read-only, and that there is sufficient disk space";

void showError(const char* text) { platform::messageBox(platform::BoxIcon::Error, text); }

// Busy cleared on every way out, once it was set.
class BusyWhileWriting {
 public:
  // Busy is set on construction and cleared on destruction; copying is deleted so that only one
  // object ever clears it.
  BusyWhileWriting() { doc::Busy = true; }
  BusyWhileWriting(const BusyWhileWriting&) = delete;
  BusyWhileWriting& operator=(const BusyWhileWriting&) = delete;
  ~BusyWhileWriting() { doc::Busy = false; }
};

// Counts four beats to a bar, so 2 bars and 3 beats give 11; returns nothing when the captions are
// absent.
std::optional<int32_t> lengthInBeats() {
  const std::optional<analysis::BarsAndBeats> captions = analysis::barsAndBeatsCaptions();
  if (!captions) return std::nullopt;
  return captions->bars * 4 + captions->beats;
}

}  // namespace

// Every refusal, from the tempo, library, channel and segment checks to the keymap dialog, comes
// before Busy is set or a name is asked for.
void TMainForm::SaveTrackItemClick() {
  if (!analysis::CheckTempoSet()) return;
  std::optional<exporting::MixtrackLibrary> library;
  try {
    library.emplace(exporting::MixtrackLibrary::load());
  } catch (const exporting::EDllInitError& error) {
    platform::messageBox(platform::BoxIcon::Error, error.what());
    return;
  }
  if (doc::SampleChannels != 1) return showError(kStereoText);
  if (analysis::CountRegionSegments() > kMostPoints) return showError(kTooManyText);
  const std::optional<std::vector<exporting::TrackSegment>> segments = exporting::mixmanSegments(
      doc::SegmentPoints, doc::SegmentCount, doc::LeftLocator, doc::RightLocator);
  if (!segments) {
    platform::messageBox(platform::BoxIcon::Warning, exporting::kNothingToSaveText);
    return;
  }
  const exporting::KeymapAnswer keymap = exporting::keymapSettings().showForTrack();
  if (!keymap.ok) return;

  // Held in an optional so it can be reset before the folder is kept; any return after this point
  // clears Busy through the destructor.
  std::optional<BusyWhileWriting> busy;
  busy.emplace();
  saving::SaveDialogState& dialog = saveDialogs().SaveTrackDialog;
  dialog.FileName = exporting::saveAsOfferedName(doc::CurrentFile, ".trk").value_or("");
  if (!saving::chooseName(dialog)) return;
  setStatusText(1, "Saving Track File...");

  const exporting::TickGrid grid(doc::LoopBars, doc::LoopBeats, doc::LeftLocator,
                                 doc::RightLocator);
  const exporting::MidiBytes events = exporting::BuildMixmanMidi(*segments, grid);
  // The block starts zeroed and its count field is set to 0 before InitTrkAssets fills it.
  std::array<uint8_t, exporting::track::kBlockBytes> block{};
  platform::writeLE32(block.data() + exporting::track::kCount, 0);
  library->InitTrkAssets(block.data());
  exporting::TrackFields fields;
  fields.name = keymap.snapshot.name;
  fields.comment = exporting::trackComment(keymap.snapshot.name);
  fields.tempo = doc::LoopTempo;
  fields.events = &events;
  // Stays empty when the bars and beats captions are absent.
  fields.beats = lengthInBeats();
  fields.segments = *segments;
  fields.sample = doc::SampleStream.data();
  fields.smoothing = exporting::smoothingLevel(keymap);
  exporting::fillTrackBlock(block.data(), fields);
  // Any nonzero result from the library counts as a failed write.
  if (library->WriteTrkFile(dialog.FileName, block.data()) != 0) showError(kWriteFailedText);

  busy.reset();
  // The library is released before the folder is kept and the status shown.
  library.reset();
  dialog.setInitialDir(exporting::folderOf(dialog.FileName));
  ShowFormatStatus();
}
