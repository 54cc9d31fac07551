/*
 * Keeps the loop's bars, beats and tempo in the document in step with the bars and beats captions
 * and up-downs. Every path ends in UpdateTempo, which parses both captions, stores them in
 * LoopBars and LoopBeats, and sets LoopTempo and its label from the bytes between the locators.
 * The up-down handlers write their caption first, so UpdateTempo reads the new value.
 */
#include "analysis/Tempo.h"

#include <algorithm>
#include <cmath>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/DocumentResets.h"
#include "analysis/NumberText.h"
#include "platform/Dialogs.h"

namespace analysis {

double loopTempo(int64_t bytes, int bytesPerFrame, uint32_t rate, int64_t bars, int64_t beats) {
  const double seconds = double(bytes) / double(bytesPerFrame) / double(rate);
  // The negated test also catches NaN. A zero or negative length, a zero frame size or a zero rate
  // all give 0 instead of an infinite tempo.
  if (!(seconds > 0) || !std::isfinite(seconds)) return 0.0;
  // A bar counts as 4 beats. For example, 705600 bytes of 16-bit stereo at 44100 Hz last 4 s, and
  // 2 bars give 60 / 4 * 8 = 120 BPM.
  const double tempo = 60.0 / seconds * double(bars * 4 + beats);
  return std::isfinite(tempo) ? tempo : 0.0;
}

std::string tempoLabel(double tempo) { return fixedTwo(tempo, 4) + " BPM"; }

std::optional<BarsAndBeats> barsAndBeatsCaptions() {
  const DocumentHost& host = documentHost();
  const std::optional<int64_t> bars = parseCount(host.barsCaption(), UINT16_MAX);
  const std::optional<int64_t> beats = parseCount(host.beatsCaption(), UINT16_MAX);
  if (!bars || !beats) return std::nullopt;
  return BarsAndBeats{int32_t(*bars), int32_t(*beats)};
}

void UpdateTempo() {
  const std::optional<BarsAndBeats> captions = barsAndBeatsCaptions();
  // Captions that do not parse return before anything changes, so the old tempo and label stay.
  if (!captions) return;
  doc::LoopBars = uint16_t(captions->bars);
  doc::LoopBeats = uint16_t(captions->beats);
  doc::LoopTempo = loopTempo(doc::RightLocator - doc::LeftLocator,
                             doc::SampleBits / 8 * doc::SampleChannels, doc::SampleRate,
                             captions->bars, captions->beats);
  documentHost().setTempoLabel(tempoLabel(doc::LoopTempo));
}

void Edit1Change() {
  if (HasFile()) UpdateTempo();
}

void UpDown1Click() {
  if (!doc::FileLoaded) return;
  DocumentHost& host = documentHost();
  host.setBarsCaption(std::to_string(host.barsUpDown()));
  UpdateTempo();
}

void UpDown2Click() {
  if (!doc::FileLoaded) return;
  DocumentHost& host = documentHost();
  host.setBeatsCaption(std::to_string(host.beatsUpDown()));
  UpdateTempo();
}

bool CheckTempoSet() {
  DocumentHost& host = documentHost();
  // The question is asked only when both captions read exactly "0".
  if (host.barsCaption() != "0" || host.beatsCaption() != "0") return true;
  const platform::BoxButton answer =
      platform::messageBox(platform::BoxIcon::Warning,
                           "No tempo information has been set!\r\nSet to one bar?",
                           {platform::BoxButton::Yes, platform::BoxButton::Cancel});
  if (answer != platform::BoxButton::Yes) return false;
  host.setBarsUpDown(1);
  host.setBeatsUpDown(0);
  host.setBarsCaption("1");
  host.setBeatsCaption("0");
  UpdateTempo();
  return true;
}

std::optional<BarsAndBeats> tempoFields(const std::string& bars, const std::string& beats) {
  const std::optional<int32_t> b = parseWholeNumber(bars);
  const std::optional<int32_t> t = parseWholeNumber(beats);
  if (!b || !t) return std::nullopt;
  return BarsAndBeats{*b, *t};
}

void applyTempoFields(const BarsAndBeats& values) {
  DocumentHost& host = documentHost();
  // For example, 40000 becomes 32767, which is below the UINT16_MAX limit that
  // barsAndBeatsCaptions applies.
  const int bars = std::clamp(values.bars, 0, kUpDownMax);
  const int beats = std::clamp(values.beats, 0, kUpDownMax);
  host.setBarsUpDown(bars);
  host.setBeatsUpDown(beats);
  host.setBarsCaption(std::to_string(bars));
  host.setBeatsCaption(std::to_string(beats));
  Edit1Change();
  UpdateTempo();
}

}  // namespace analysis
