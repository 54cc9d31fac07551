/*
 * Helpers of the batch window fixture. SetUp keeps the load dialog it replaces, installs the
 * AddingDialog in its place and makes the batch window on the main block; TearDown hides the
 * window, then puts the kept dialog back. addFiles gives the dialog a choice for one Add click
 * only. The sox and python helpers make sound files and read back their samples for comparison.
 */
#include "transfer/BatchWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "support/OutsideTools.h"
#include "support/Tools.h"
#include "support/WaveFixtures.h"

namespace testing_support {

// Each run notes the selection mode and the captions as set at that moment. No choice means
// cancel, and an empty choice accepts with an empty FileName.
bool AddingDialog::execute() {
  runs.push_back({multiSelect, acceptCaption, caption});
  if (!choice) return false;
  FileNames = *choice;
  FileName = choice->empty() ? std::string() : choice->front();
  return true;
}

void BatchWindowFixture::SetUp() {
  TransferWindowFixture::SetUp();
  outerDialog_ = analysis::loadDialog();
  analysis::installLoadDialog(&dialog);
  later.BatchTrans = std::make_unique<TBatchTrans>(*main);
}

void BatchWindowFixture::TearDown() {
  if (batch()) batch()->hide();
  analysis::installLoadDialog(outerDialog_);
  TransferWindowFixture::TearDown();
}

void BatchWindowFixture::openBatch() {
  batch()->open();
  QCoreApplication::processEvents();
}

void BatchWindowFixture::addFiles(const std::vector<std::string>& files) {
  dialog.choice = files;
  batch()->Button3Click();
  // Reset so a later Add with no files set cancels.
  dialog.choice.reset();
}

std::string BatchWindowFixture::soxTone(const std::string& name, int words, int channels, int bits,
                                        int rate) {
  const std::string path = fixtures::scratchPath(name);
  // The null input's rate too: left at sox's 48 kHz, its samples would be resampled.
  const ToolRun run =
      runTool("sox", {"-r", std::to_string(rate), "-n", "-b", std::to_string(bits), "-c",
                      std::to_string(channels), path, "synth", std::to_string(words) + "s", "sine", "440"});
  // A failing sox is reported with the path and sox's error output, but the path is returned
  // anyway.
  EXPECT_EQ(run.exitCode, 0) << path << ": " << run.err;
  return path;
}

std::vector<std::vector<uint8_t>> BatchWindowFixture::pythonSamples(
    const std::vector<std::string>& paths, std::string& skip) {
  const PythonWaveResult result = pythonWaveInfo(paths);
  skip = result.skipReason;
  std::vector<std::vector<uint8_t>> samples;
  if (!skip.empty()) return samples;
  EXPECT_EQ(result.error, "");
  for (size_t i = 0; i < result.files.size(); ++i) {
    const PythonWaveInfo& file = result.files[i];
    EXPECT_EQ(file.sampwidth, 2) << paths[i];
    std::vector<uint8_t> bytes(file.frames.begin(), file.frames.end());
    // aifc reads the file's own order, big-endian.
    const bool aiff = !paths[i].ends_with(".wav");
    if (aiff)
      for (size_t b = 0; b + 1 < bytes.size(); b += 2) std::swap(bytes[b], bytes[b + 1]);
    samples.push_back(std::move(bytes));
  }
  return samples;
}

std::vector<std::string> BatchWindowFixture::batchControlsEnabled() const {
  std::vector<std::string> enabled;
  const TBatchTrans& w = *batch();
  // The order here is the order of the returned names, which the kIdle lists in the tests follow.
  for (QWidget* control : std::initializer_list<QWidget*>{
           w.ComboBox1, w.Button9, w.ListView1, w.Edit1, w.CheckBox2, w.Button3, w.Button2,
           w.Button6, w.Button11, w.Button8, w.Button5, w.Button4, w.Button7, w.Button1})
    if (control->isEnabled()) enabled.push_back(control->objectName().toStdString());
  return enabled;
}

}  // namespace testing_support
