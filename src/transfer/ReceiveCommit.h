#pragma once
// A sample received from a sampler taken into the document, without the window: the
// transfer window's ReceiveDone commits the driver's ReceiveBuffer, its FormClose adopts
// the committed sample into the editor, as a new document or in place of the open one.
// The window shows the boxes; these say which one.

#include <cstdint>
#include <string>

#include "editor/UndoModel.h"

namespace transfer {

// The box of a refused receive (error icon, OK).
extern const char* const kReceiveRefusedText;

enum class ReceiveOutcome {
  // Byte length 0: the driver ended the receive and has said why. No box.
  Failed,
  // A format or a length the document cannot take: kReceiveRefusedText.
  Refused,
  // The undo copy of the open sample could not be written: editor::kUndoCopyFailedText
  // (error icon). The document is kept; nothing is left to undo.
  UndoCopyFailed,
  // The sample is the document's; the window closes with OK and FormClose adopts it.
  Committed,
};

// "Round sample rate": within 1 Hz of a standard rate (8000, 11025, 16000, 22050, 32000,
// 44100, 48000, 88200, 96000) that rate, else the nearest multiple of 100, halves to the
// even hundred; a positive rate never becomes 0.
uint32_t roundReceivedRate(uint32_t rate);

// A sampler's name as a plain file name: "/" and control characters become "_", trailing
// blanks go. "" when nothing is left.
std::string cleanSampleName(const std::string& name);

// Whether the driver's report describes the buffer: 1 or 2 channels, a rate above 0
// whose byte rate fits in 32 bits, and a byte length above 0 that is the buffer's size
// in whole frames.
bool receiveFits(uint8_t channels, uint32_t rate, int32_t byteLength, int64_t bufferBytes);

// ReceiveDone's document side, on the main thread, with the driver's report. Committed:
// ReceiveBuffer is swapped into SampleStream with SampleSize, the format (16 bits, the
// rate rounded when roundRate), the locators at the ends and the view whole; the open
// sample, when there was one, is first kept for undo (code 11; with undo off nothing to
// undo); ReceivedNewDocument (no sample was loaded) and ReceivedSample are set and the
// player takes the format. Any other outcome leaves the document and the undo state as
// they were. ReceiveBuffer is empty afterwards in every case. `undo` works on the main
// window.
ReceiveOutcome commitReceivedSample(uint8_t channels, uint32_t rate, int32_t byteLength,
                                    bool roundRate, editor::UndoModel& undo);

// What FormClose knows of the received sample's name.
struct ReceiveNaming {
  int samplerType = 0;           // the profile's; type 0 sends no names
  std::string samplerName;       // the driver's GetSampleName
  bool receiveSampleName = false;  // "Receive sample name"
};

// The name of a sample received with no file loaded: the cleaned sampler name + ".wav",
// or "Untitled.wav" for type 0 or a name with nothing left.
std::string newDocumentName(const ReceiveNaming& naming);

// FormClose's document side (after its first step): a committed sample becomes a new
// document (the load's own steps, the audio kept, titled "<name>* - Brackenloop", 1 bar)
// or replaces the open one (its title marked "*", renamed only with
// receiveSampleName and a name, whole sample in view, new analysis); both flags are
// cleared. Then, whenever a sample is loaded, the player's device opens again and the
// waveform's repaint is queued; no events are processed here.
void adoptReceivedSample(const ReceiveNaming& naming);

}  // namespace transfer
