#include "transfer/ReceiveCommit.h"

#include <array>
#include <cstdlib>
#include <limits>

#include "analysis/Analysis.h"
#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/DocumentResets.h"
#include "analysis/openthread.h"
#include "export/SaveNames.h"
#include "transfer/TransferState.h"

namespace transfer {

const char* const kReceiveRefusedText = "Error communicating with sampler";

namespace {

constexpr std::array<uint32_t, 9> kStandardRates = {8000,  11025, 16000, 22050, 32000,
                                                    44100, 48000, 88200, 96000};
constexpr int kBytesPerWord = 2;  // received samples are 16-bit

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A C1 control character (U+0080..U+009F) as the driver's UTF-8 has it.
bool isC1Control(const std::string& name, size_t at) {
  return static_cast<unsigned char>(name[at]) == 0xC2 && at + 1 < name.size() &&
         static_cast<unsigned char>(name[at + 1]) >= 0x80 &&
         static_cast<unsigned char>(name[at + 1]) <= 0x9F;
}

// The open sample kept for undo before it goes: its caption state first, then the
// whole audio, format, link state and points under code 11.
bool SaveReceiveUndo(editor::UndoModel& undo) {
  undo.ResetUndoCaption();
  return undo.recordWholeSample(editor::kUndoReplacedKeep);
}

void takeBuffer(uint8_t channels, uint32_t rate, int32_t byteLength) {
  doc::SampleStream.swap(ReceiveBuffer);
  ReceiveBuffer.clear();
  doc::SampleSize = byteLength;
  doc::SampleChannels = channels;
  doc::SampleRate = rate;
  doc::SampleBits = 16;
  doc::SampleByteRate = rate * channels * kBytesPerWord;
  doc::LeftLocator = 0;
  doc::RightLocator = doc::SampleSize;
  // Nothing may show or play past the new end before FormClose lays the view out.
  doc::ZoomFactor = 1.0;
  doc::ViewStart = 0;
  doc::ViewEnd = doc::ViewLength = doc::SampleSize;
  editor::clearSelection(analysis::documentHost());
}

// The load's steps for a document read from no file: the received audio stays.
void adoptAsNewDocument(const ReceiveNaming& naming) {
  doc::PendingFileName = newDocumentName(naming);
  doc::StereoLinked = false;
  // As the load has it by its reset: no file, so the close under the new name closes
  // nothing (it would empty the stream); and no file on disk to be read-only.
  doc::CurrentFile.clear();
  doc::FileReadOnly = false;
  analysis::ResetDocumentKeepingAudio();
  analysis::ShowFileInfo(true);
  analysis::documentHost().EnableCommands();
  analysis::EnableEditor(1);
}

void adoptIntoDocument(const ReceiveNaming& naming) {
  analysis::DocumentHost& host = analysis::documentHost();
  const std::string name = cleanSampleName(naming.samplerName);
  if (naming.receiveSampleName && !name.empty()) {
    // Beside the file it replaces, so a later Save does not land in whatever folder the
    // program was started from.
    doc::PendingFileName = exporting::splitName(doc::CurrentFile).folder + name + ".wav";
    analysis::SetCurrentFile(doc::PendingFileName);
  }
  // The audio is not the file's, whatever the name.
  host.setCaption(analysis::documentTitle(true));
  host.PopUp11Click();
  host.relayoutWorkArea();
  host.drawBarStrips();
  // Before the re-cut: its thread reads the link state.
  analysis::SetLoadedChannels();
  analysis::Recut1Click(analysis::RecutSender::Other);
}

}  // namespace

uint32_t roundReceivedRate(uint32_t rate) {
  for (const uint32_t standard : kStandardRates)
    if (std::llabs(int64_t(rate) - int64_t(standard)) <= 1) return standard;
  const uint64_t hundreds = rate / 100;
  const uint32_t rest = rate % 100;
  const bool up = rest > 50 || (rest == 50 && hundreds % 2 == 1);
  const uint64_t rounded = (hundreds + (up ? 1 : 0)) * 100;
  if (rounded == 0) return rate == 0 ? 0 : 100;
  // The top hundred does not fit: the one below it.
  if (rounded > std::numeric_limits<uint32_t>::max()) return uint32_t(hundreds * 100);
  return uint32_t(rounded);
}

std::string cleanSampleName(const std::string& name) {
  std::string clean;
  clean.reserve(name.size());
  for (size_t at = 0; at < name.size(); ++at) {
    const auto c = static_cast<unsigned char>(name[at]);
    if (isC1Control(name, at)) {
      clean += '_';
      ++at;
      continue;
    }
    clean += (c == '/' || isControl(c)) ? '_' : char(c);
  }
  const size_t end = clean.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : clean.substr(0, end + 1);
}

bool receiveFits(uint8_t channels, uint32_t rate, int32_t byteLength, int64_t bufferBytes) {
  if (channels != 1 && channels != 2) return false;
  if (rate == 0) return false;
  if (uint64_t(rate) * channels * kBytesPerWord > std::numeric_limits<uint32_t>::max())
    return false;
  if (byteLength <= 0 || byteLength != bufferBytes) return false;
  return byteLength % (channels * kBytesPerWord) == 0;
}

ReceiveOutcome commitReceivedSample(uint8_t channels, uint32_t rate, int32_t byteLength,
                                    bool roundRate, editor::UndoModel& undo) {
  if (byteLength == 0) {
    ReceiveBuffer.clear();
    return ReceiveOutcome::Failed;
  }
  if (!receiveFits(channels, rate, byteLength, ReceiveBuffer.size())) {
    ReceiveBuffer.clear();
    return ReceiveOutcome::Refused;
  }
  const bool loaded = doc::FileLoaded;
  if (loaded && !SaveReceiveUndo(undo)) {
    ReceiveBuffer.clear();
    return ReceiveOutcome::UndoCopyFailed;
  }
  takeBuffer(channels, roundRate ? roundReceivedRate(rate) : rate, byteLength);
  if (!loaded) ReceivedNewDocument = true;
  ReceivedSample = true;
  analysis::documentHost().setPlayerFormat(doc::SampleRate, doc::SampleChannels);
  return ReceiveOutcome::Committed;
}

std::string newDocumentName(const ReceiveNaming& naming) {
  const std::string name = naming.samplerType == 0 ? "" : cleanSampleName(naming.samplerName);
  return (name.empty() ? "Untitled" : name) + ".wav";
}

void adoptReceivedSample(const ReceiveNaming& naming) {
  if (ReceivedNewDocument)
    adoptAsNewDocument(naming);
  else if (ReceivedSample)
    adoptIntoDocument(naming);
  // Taken once: a later close without a receive adopts nothing.
  ReceivedNewDocument = false;
  ReceivedSample = false;

  if (!doc::FileLoaded) return;
  analysis::DocumentHost& host = analysis::documentHost();
  if (!host.playerOpen()) host.openPlayer();
  doc::WaveDirty = true;
  host.paintWaveform();
}

}  // namespace transfer
