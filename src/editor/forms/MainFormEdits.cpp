// Crop, Silence and Reverse of the main window: synchronous edits of the sample on the
// main thread. Silence and Reverse leave a playing loop running and reload the player;
// Crop stops it. Each records its undo first and refuses the change when the copy
// cannot be written.

#include <algorithm>
#include <optional>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/SegmentEdits.h"
#include "editor/forms/FormView.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

namespace {

constexpr const char* kNothingToCrop = "Nothing to crop: the region is empty.";

void refuseForUndoCopy() {
  platform::messageBox(platform::BoxIcon::Error, editor::kUndoCopyFailedText);
}

}  // namespace

// ---- Silence and Reverse ----

namespace {

// What Silence and Reverse share: the segment under the mouse, its undo copy from
// `undoFrom` to its end, the edit, then the redraw with Busy clear and the player
// reloaded, so a playing loop goes on with the edited audio.
void editSegment(TMainForm& window, uint8_t code, int64_t (*undoFrom)(const editor::SegmentSpan&),
                 void (*edit)(platform::MemoryStream&, const editor::SegmentSpan&)) {
  const TWaveBox& box = *window.waveBox();
  const editor::SegmentSpan segment = editor::findSegmentUnderMouse(editor::MouseX, box.width());
  if (segment.empty()) return window.ClearBusy();
  editor::UndoModel undo = FormView(window).undo();
  undo.ResetUndoCaption();
  window.showHourglass();
  if (!undo.recordRange(code, undoFrom(segment), segment.end)) {
    window.restoreCursor();
    window.ClearBusy();
    return refuseForUndoCopy();
  }
  edit(doc::SampleStream, segment);
  window.ClearBusy();
  doc::WaveDirty = true;
  window.RenderWave();
  window.reloadPlayer();
  // A reversed right channel's end sentinel was SampleSize - 2.
  const int32_t end = std::clamp<int32_t>(doc::SegmentCount + 1, 1, doc::kPointSlots - 1);
  if (code == editor::kUndoReversed)
    doc::SegmentPoints[size_t(end)].Position = doc::toPosition(doc::SampleSize);
  window.restoreCursor();
  undo.markModified();
}

int64_t segmentStart(const editor::SegmentSpan& segment) { return segment.start; }

}  // namespace

void TMainForm::mnuSilenceClick() {
  SetBusy();
  editSegment(*this, editor::kUndoSilenced, editor::fadeStart, editor::silenceSegment);
}

void TMainForm::mnuReverseClick() {
  SetBusy();
  editor::chooseChannelAt(editor::MouseY, Paintbox1->height());
  editSegment(*this, editor::kUndoReversed, segmentStart, editor::reverseSegment);
}

// Delete and Insert: the segment under the mouse, in the lane under it.
namespace {
bool keyEditMayRun(int width, int height) {
  if (!doc::FileLoaded || doc::SampleSize <= 0) return false;
  const double size = double(doc::SampleSize);
  editor::ZoomCentreX = platform::RoundHalfEven<int32_t>(
      double(doc::ViewLength) / size * editor::MouseX + double(doc::ViewStart) / size * width);
  editor::chooseChannelAt(editor::MouseY, height);
  return true;
}
}  // namespace

void TMainForm::Silence1Click() {
  if (keyEditMayRun(Paintbox1->width(), Paintbox1->height())) mnuSilenceClick();
}

void TMainForm::Reverse1Click() {
  if (keyEditMayRun(Paintbox1->width(), Paintbox1->height())) mnuReverseClick();
}

// ---- Crop ----

void TMainForm::CropRegion1Click() {
  const std::optional<editor::CropRegion> region = editor::cropRegion();
  if (!region) {
    platform::messageBox(platform::BoxIcon::Warning, kNothingToCrop);
    return;
  }
  SetBusy();
  FormView(*this).undo().ResetUndoCaption();
  Button24Click();
  // A long sample's copy is written by the undo file's thread; the crop follows it.
  FormView(*this).undo().recordWholeSample(
      editor::kUndoReplacedKeep, [this, region = *region](bool recorded) {
        if (!recorded) {
          ClearBusy();
          return refuseForUndoCopy();
        }
        FormView view(*this);
        editor::UndoModel undo = view.undo();
        doc::PointsReplaced = true;
        editor::cropToRegion(region);
        doc::LeftLocator = 0;
        doc::RightLocator = doc::SampleSize;
        doc::DragLineShown = false;
        editor::showWholeSample(*this, view);
        undo.markModified();
        ClearBusy();
        PopUp11Click();
        doc::WaveDirty = true;
        Paintbox1Paint();
        drawBarStrips();
      });
}
