// Copy and paste of the main window through the clipboard service: Copy and Copy
// Segment put a RIFF WAVE image there; Paste All (And Keep, And Find New) replaces the
// whole sample with the clipboard's audio, making an "Untitled" document when none is
// open; Paste Into Segment writes it over the segment under the mouse while the loop
// may play. Every paste reads the clipboard anew and checks the image whole first.

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "analysis/Document.h"
#include "analysis/DocumentResets.h"
#include "editor/ClipboardImage.h"
#include "editor/EditState.h"
#include "editor/SegmentEdits.h"
#include "editor/forms/FormView.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"

namespace {

constexpr const char* kPasteMustBeMono = "Pasted sample must be mono!";
constexpr const char* kPasteMustBeStereo = "Pasted sample must be stereo!";

void showError(const std::string& text) { platform::messageBox(platform::BoxIcon::Error, text); }

// The clipboard's audio, checked; nothing (after the message) when it is refused, and
// nothing without a word when the clipboard holds no wave audio.
struct Pasted {
  platform::LentBytes image;
  editor::ClipboardAudio audio;
  const uint8_t* data() const { return image.data + audio.dataOffset; }
};

std::optional<Pasted> readClipboardAudio() {
  std::optional<platform::LentBytes> image = platform::clipboard().readWave();
  if (!image) return std::nullopt;
  Pasted pasted{std::move(*image), {}};
  pasted.audio = editor::parseClipboardImage(pasted.image.data, pasted.image.size);
  if (!pasted.audio.accepted()) {
    showError(pasted.audio.refusal);
    return std::nullopt;
  }
  return pasted;
}

void putOnClipboard(uint16_t channels, uint32_t byteRate, const uint8_t* data, size_t n) {
  platform::clipboard().writeWave(editor::kClipboardHeaderBytes + n, [&](uint8_t* into) {
    editor::writeClipboardImage(into, channels, doc::SampleRate, byteRate, data, n);
  });
}

// Points at or past the new end go; the sentinels take the new audio's ends.
void keepFoundPointsInside() {
  const int32_t count = std::clamp<int32_t>(doc::FoundCount, 0, doc::kMaxPoints);
  int32_t n = 0;
  while (n < count && int64_t(doc::FoundPoints[size_t(n) + 1].Position) < doc::SampleSize) ++n;
  doc::FoundPoints[0].Position = 0;
  doc::FoundPoints[size_t(n) + 1] = {.Position = doc::toPosition(doc::SampleSize), .Channel = 1};
  doc::FoundCount = n;
}

// Until the analysis finds the new audio's points there are none but its ends.
void segmentPointsAtTheEnds() {
  doc::SegmentPoints[0] = {.Position = 0, .Channel = 1};
  doc::SegmentPoints[1] = {.Position = doc::toPosition(doc::SampleSize), .Channel = 1};
  doc::SegmentCount = 0;
}

}  // namespace

// ---- Copy ----

void TMainForm::mnuCopyAllClick() {
  if (!doc::FileLoaded) return;
  SetBusy();
  // The image needs the room more than the next undo exchange needs its kept copy.
  doc::UndoFileBytes = platform::RawBytes();
  const int64_t n = std::clamp<int64_t>(doc::SampleSize, 0, doc::SampleStream.size());
  putOnClipboard(doc::SampleChannels, doc::SampleByteRate, doc::SampleStream.data(), size_t(n));
  ClearBusy();
}

void TMainForm::CopySegment1Click() {
  if (!doc::FileLoaded) return;
  SetBusy();
  const editor::SegmentSpan segment =
      editor::findSegmentUnderMouse(editor::MouseX, Paintbox1->width());
  if (!segment.empty()) {
    const std::vector<uint8_t> data = editor::segmentAudio(doc::SampleStream, segment);
    const bool apart = editor::editedApart();
    putOnClipboard(apart ? 1 : doc::SampleChannels,
                   apart ? doc::SampleByteRate / 2 : doc::SampleByteRate, data.data(),
                   data.size());
  }
  ClearBusy();
}

// ---- Paste All ----

void TMainForm::mnuPasteAllKeepClick() {
  const QObject* item = sender();
  const bool findNew = item && item->objectName() == "mnuPasteNew";
  const uint8_t code = findNew ? editor::kUndoReplacedFindNew : editor::kUndoReplacedKeep;
  SetBusy();
  const std::optional<Pasted> pasted = readClipboardAudio();
  if (!pasted) return ClearBusy();

  FormView view(*this);
  editor::UndoModel undo = view.undo();
  undo.ResetUndoCaption();
  if (!doc::FileLoaded) analysis::NewEmptyDocument();  // sets PasteIntoNew
  // The analysis starts once, after every other step of the paste.
  doc::AnalysisPending = false;
  player_->Stop();
  player_->Close();
  Button24Click();

  // The rest of the paste, once the old sample is in the undo file.
  const auto paste = [this, findNew](const Pasted& pasted) {
    FormView view(*this);
    editor::UndoModel undo = view.undo();
    const uint16_t oldChannels = doc::SampleChannels;
    const bool intoNew = doc::PasteIntoNew;
    // Straight from the image into the sample's storage.
    doc::SampleStream.assign(pasted.data(), pasted.audio.dataSize);
    doc::SampleSize = int64_t(pasted.audio.dataSize);
    // The format comes with the audio, before anything paints or relinks.
    doc::SampleChannels = pasted.audio.channels;
    doc::SampleRate = pasted.audio.rate;
    doc::SampleByteRate = doc::SampleChannels * doc::SampleBits / 8 * doc::SampleRate;
    doc::RightLocator = doc::SampleSize;
    doc::LeftLocator = std::min(doc::LeftLocator, doc::SampleSize);
    doc::DragLineShown = false;
    editor::showWholeSample(*this, view);
    if (findNew) {
      doc::PointsReplaced = true;
      segmentPointsAtTheEnds();
    }
    keepFoundPointsInside();

    const bool stereo = doc::SampleChannels == 2;
    if (stereo && (oldChannels != 2 || intoNew)) {
      // Made stereo: linked, as a stereo file loads.
      doc::StereoLinked = true;
      setChannelVolume(3);
    }
    editor::showChannelControls(*this, view);
    if (!stereo && oldChannels == 2 && !intoNew) LR2Click();

    ClearBusy();
    doc::WaveDirty = true;
    if (!findNew) Paintbox1Paint();
    Button24Click();
    Button21MouseUp();
    Button19MouseUp();
    setPlayerFormat(doc::SampleRate, doc::SampleChannels);
    ShowFormatStatus();
    undo.markModified();
    player_->Open();
    doc::PasteIntoNew = false;
    if (findNew || intoNew) {
      doc::AnalysisPending = true;
      Paintbox1Paint();
    }
  };
  // A new document has nothing to undo; its reset saw to that.
  if (doc::PasteIntoNew) return paste(*pasted);
  // A long sample's copy is written by the undo file's thread; the paste follows it.
  undo.recordWholeSample(code, [this, paste, pasted = *pasted](bool recorded) {
    if (!recorded) {
      player_->Open();
      ClearBusy();
      return showError(editor::kUndoCopyFailedText);
    }
    paste(pasted);
  });
}

// ---- Paste Into Segment ----

void TMainForm::PasteIntoSegment2Click() {
  if (!doc::FileLoaded) return;
  SetBusy();
  const std::optional<Pasted> pasted = readClipboardAudio();
  if (!pasted) return ClearBusy();
  const uint16_t wanted = doc::SampleChannels == 2 && doc::StereoLinked ? 2 : 1;
  if (pasted->audio.channels != wanted) {
    ClearBusy();
    return showError(wanted == 1 ? kPasteMustBeMono : kPasteMustBeStereo);
  }
  const editor::SegmentSpan segment =
      editor::findSegmentUnderMouse(editor::MouseX, Paintbox1->width());
  if (segment.empty()) return ClearBusy();
  editor::UndoModel undo = FormView(*this).undo();
  undo.ResetUndoCaption();
  if (!undo.recordRange(editor::kUndoPastedInto, segment.start, segment.end)) {
    ClearBusy();
    return showError(editor::kUndoCopyFailedText);
  }
  editor::writeIntoSegment(doc::SampleStream, segment, pasted->data(),
                           int64_t(pasted->audio.dataSize));
  ClearBusy();
  doc::WaveDirty = true;
  RenderWave();
  undo.markModified();
  reloadPlayer();
}
