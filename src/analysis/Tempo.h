#pragma once
// The loop's bars, beats and tempo, and the tempo dialog's rules.

#include <cstdint>
#include <optional>
#include <string>

namespace analysis {

constexpr int kUpDownMax = 32767;

// Beats per minute of a region of `bytes` bytes holding bars * 4 + beats beats; 0 when
// the region has no length in seconds.
double loopTempo(int64_t bytes, int bytesPerFrame, uint32_t rate, int64_t bars, int64_t beats);
// "120.00 BPM".
std::string tempoLabel(double tempo);

struct BarsAndBeats {
  int32_t bars = 0;
  int32_t beats = 0;
};
// The bars and beats captions as plain non-negative numbers that fit LoopBars and LoopBeats.
std::optional<BarsAndBeats> barsAndBeatsCaptions();

// LoopBars, LoopBeats, LoopTempo and Label3 from the bars and beats captions; captions
// that are not plain non-negative numbers change nothing.
void UpdateTempo();
void Edit1Change();
void UpDown1Click();
void UpDown2Click();

// True when bars or beats are set; otherwise asks to set one bar, and false on Cancel.
bool CheckTempoSet();

// The tempo dialog: valid when both fields are whole numbers.
std::optional<BarsAndBeats> tempoFields(const std::string& bars, const std::string& beats);
// The up-downs to the values (clamped to their range), the captions from them, the tempo.
void applyTempoFields(const BarsAndBeats& values);

}  // namespace analysis
