#pragma once
// The batch transfer window as the main block makes it, beside the Sampler Transfer
// window of TransferWindowFixture: an open dialog double that answers Add, sound files
// made by sox, and the outside reading of what they hold.

#include <optional>
#include <string>
#include <vector>

#include "analysis/LoadDialog.h"
#include "transfer/TransferWindowFixture.h"
#include "transfer/forms/transferform.h"

namespace testing_support {

// The open dialog as Add meets it: it notes the captions and the selection mode it ran
// with, and answers with the chosen files, or cancels.
class AddingDialog final : public analysis::LoadDialog {
 public:
  struct Run {
    bool multiSelect = false;
    std::string acceptCaption;
    std::string caption;
  };
  bool execute() override;
  void setMultiSelect(bool on) override { multiSelect = on; }
  void setAcceptCaption(const std::string& text) override { acceptCaption = text; }
  void setCaption(const std::string& text) override { caption = text; }

  std::optional<std::vector<std::string>> choice;
  std::vector<Run> runs;
  bool multiSelect = false;
  std::string acceptCaption = "&Open";
  std::string caption = "Open Waveform";
};

class BatchWindowFixture : public TransferWindowFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  TBatchTrans* batch() const { return later.BatchTrans.get(); }
  // Shown as the main window shows it.
  void openBatch();
  // Add with these files chosen.
  void addFiles(const std::vector<std::string>& files);
  // sox -r RATE -n -b BITS -c CHANNELS PATH synth WORDSs sine 440, in the test's folder.
  static std::string soxTone(const std::string& name, int words, int channels = 1, int bits = 16,
                             int rate = 44100);
  // The 16-bit samples of each file as python's wave or aifc reads them, little-endian;
  // empty with a reason in `skip` when python3 or its modules are missing.
  static std::vector<std::vector<uint8_t>> pythonSamples(const std::vector<std::string>& paths,
                                                         std::string& skip);
  // The enabled controls of the window among those a batch switches, by name.
  std::vector<std::string> batchControlsEnabled() const;

  AddingDialog dialog;

 private:
  analysis::LoadDialog* outerDialog_ = nullptr;
};

}  // namespace testing_support
