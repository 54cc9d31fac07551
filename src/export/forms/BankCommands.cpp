// The sound bank commands of the main window: Save To Sound Bank File (alone, or as the
// second half of Save Midi Template And Sound Bank), its completion, and the Pinnacle
// bank, which is built on the main thread once its segment files are written. Jobs are
// taken on the main thread; the threads read only their jobs.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "analysis/Document.h"
#include "editor/forms/MainForm.h"
#include "export/BankJob.h"
#include "export/DlsBank.h"
#include "export/KeymapSettings.h"
#include "export/PbfBank.h"
#include "export/SaveNames.h"
#include "export/SaveSettings.h"
#include "export/SaveThread.h"
#include "export/SegmentPlan.h"
#include "export/SegmentTables.h"
#include "export/fontsave.h"
#include "export/forms/SaveDialogs.h"
#include "export/forms/SaveSteps.h"
#include "export/wavecut.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"

namespace {

constexpr const char* kDlsStereoText =
    "DLS does not support stereo samples at this time!\r\n\r\nConver sample to mono or select "
    "individual channels.";
constexpr const char* kUnknownBankText =
    "Unknown sound bank type!\r\n\r\nUse a name ending in .dls, .gig, .pbf or .sf2.";

// The Pinnacle save between its command and its completion (main thread only).
struct PendingPbf {
  exporting::SaveJob segments;  // the segment files' job
  exporting::KeymapSnapshot keymap;
  std::string bank;  // the chosen name
};
std::optional<PendingPbf> pendingPbf;

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
  return text;
}

void endWithoutThread() { exporting::ChainSoundBank = 0; }

void showError(const std::string& text) { platform::messageBox(platform::BoxIcon::Error, text); }

// A bank per group of passes: one for mono and linked stereo (two layers), one per
// channel for stereo edited apart.
struct PbfGroup {
  std::string name;
  std::vector<int> passes;
};

std::vector<PbfGroup> pbfGroups(const PendingPbf& save) {
  const exporting::SaveJob& job = save.segments;
  if (!job.channelsApart())
    return {{save.bank, job.splitLinked ? std::vector<int>{1, 2} : std::vector<int>{1}}};
  std::vector<PbfGroup> groups;
  for (int c = std::max<int>(job.firstChannel, 1); c <= std::min<int>(job.lastChannel, 2); ++c)
    groups.push_back({exporting::insertedFileName(save.bank, c == 1 ? "L" : "R", ".pbf"), {c}});
  return groups;
}

// Writes the group's bank; false when it failed or one of its files did (then no bank
// is written: it would name a missing or stale file), with the system's reason in
// `reason` when the bank's own write gave one.
bool writePbfGroup(const PendingPbf& save, const PbfGroup& group,
                   const std::vector<exporting::PlannedFile>& files,
                   const exporting::SaveResult& result, std::string& reason) {
  exporting::PbfInput input;
  input.keymap = save.keymap;
  input.rate = save.segments.format.rate;
  for (const int pass : group.passes) {
    exporting::PbfLayer layer;
    for (const exporting::PlannedFile& file : files) {
      if (file.pass != pass) continue;
      if (std::count(result.failedNames.begin(), result.failedNames.end(), file.name))
        return false;
      layer.names.push_back(file.name);
      layer.lengths.push_back(result.lengths[size_t(pass - 1)][size_t(file.number - 1)]);
    }
    input.layers.push_back(std::move(layer));
  }
  const std::vector<uint8_t> bytes = exporting::buildPbf(input);
  if (bytes.empty()) return false;
  const platform::SaveStatus status = platform::saveFileAtomically(group.name, bytes);
  reason = status.reason;
  return status.saved;
}

}  // namespace

void TMainForm::SaveSFItemClick() {
  if (saving::refuseEmpty(exporting::makeSaveJob(exporting::SaveKind::Segments)))
    return endWithoutThread();
  saving::SaveDialogState& dialog = saveDialogs().SaveFontDialog;
  exporting::KeymapSettings& settings = exporting::keymapSettings();
  exporting::KeymapAnswer answer;
  if (exporting::ChainSoundBank) {
    // The MIDI command's answer counts: the settings as they stand.
    dialog.FileName = exporting::fileNamePart(saveDialogs().SaveMidDialog.FileName);
    answer.ok = true;
    answer.snapshot = settings.current();
    answer.smooth = answer.snapshot.smooth;
    answer.level = uint8_t(answer.snapshot.level);
  } else {
    dialog.FileName = exporting::fileNamePart(doc::CurrentFile);
    answer = settings.showModal(exporting::kKeymapHelpContext, false);
  }
  const uint8_t level = exporting::smoothingLevel(answer);
  if (!answer.ok || !saving::chooseName(dialog)) return endWithoutThread();

  const std::string chosen = dialog.FileName;
  const std::string extension = lowered(exporting::splitName(chosen).extension);
  const bool linked = doc::SampleChannels == 2 && doc::StereoLinked;
  if (extension == ".pbf") {
    const exporting::NameParts parts = exporting::splitName(chosen);
    exporting::SaveJob job = exporting::makeSaveJob(exporting::SaveKind::Segments,
                                                    parts.folder + parts.stem + ".wav", level);
    saveDialogs().SaveDialog.FileName = job.name;
    // Linked stereo is cut into each channel's files privately: the view stays linked.
    if (linked) {
      job.splitLinked = true;
      job.firstChannel = 1;
      job.lastChannel = 2;
    }
    pendingPbf = PendingPbf{job, answer.snapshot, chosen};
    saving::beginSave(*this, ".wav", level, "Saving PBF file...");
    exporting::startSaveThread(std::make_unique<exporting::TCutWave>(std::move(job)),
                               [this](const exporting::SaveResult& result) { WritePbfBank(result); });
    return;
  }

  const char* status = "Saving SoundFont...";
  if (extension == ".sf2") {
    exporting::BankIsDls = 0;
  } else if (extension == ".dls") {
    if (linked) {
      showError(kDlsStereoText);
      return endWithoutThread();
    }
    exporting::BankIsDls = 1;
    exporting::BankIsGig = 0;
    status = "Saving DLS file...";
  } else if (extension == ".gig") {
    exporting::BankIsDls = 1;
    exporting::BankIsGig = 1;
    status = "Saving GIG file...";
  } else {
    showError(kUnknownBankText);
    return endWithoutThread();
  }
  // A channel item unticked saves linked stereo as the ticked channels apart.
  const bool splitLinked =
      linked && !(commandChecked("LeftChannel") && commandChecked("RightChannel"));
  exporting::BankJob job =
      exporting::makeBankJob(chosen, answer.snapshot, level, exporting::BankIsDls,
                             exporting::BankIsDls && exporting::BankIsGig, splitLinked);
  saving::beginSave(*this, extension, level, status);
  exporting::startFontSaveThread(std::make_unique<exporting::tfontsave>(std::move(job)),
                                 [this](const exporting::tfontsave& thread) { SaveSoundBankDone(thread); });
}

void TMainForm::SaveSoundBankDone(const exporting::tfontsave&) {
  doc::WaveDirty = true;
  doc::Busy = false;
  Paintbox1Paint();
  ClearBusy();
  exporting::ChainSoundBank = 0;
  ShowFormatStatus();
  saving::SaveDialogState& dialog = saveDialogs().SaveFontDialog;
  dialog.setInitialDir(exporting::folderOf(dialog.FileName));
  dialog.FileName = "*.sf2";
}

void TMainForm::WritePbfBank(const exporting::SaveResult& result) {
  exporting::keepSegmentTables(result);
  bool failed = result.failed();
  std::string reason = result.reason;
  std::string bank = saveDialogs().SaveFontDialog.FileName;
  try {
    if (pendingPbf) {
      bank = pendingPbf->bank;
      const std::vector<exporting::PlannedFile> files = exporting::segmentFiles(pendingPbf->segments);
      for (const PbfGroup& group : pbfGroups(*pendingPbf)) {
        std::string groupReason;
        if (writePbfGroup(*pendingPbf, group, files, result, groupReason)) continue;
        failed = true;
        if (reason.empty()) reason = groupReason;
      }
    }
  } catch (...) {
    failed = true;
  }
  pendingPbf.reset();
  doc::Busy = false;
  saving::SaveDialogState& dialog = saveDialogs().SaveFontDialog;
  dialog.setInitialDir(exporting::folderOf(bank));
  dialog.FileName = "*.pbf";
  exporting::ChainSoundBank = 0;
  ShowFormatStatus();
  ClearBusy();
  if (failed) showError(platform::withReason(exporting::kBankWriteErrorText, reason));
}
