/*
 * Builds a SoundFont 2 bank for one channel pass as a RIFF layout, which is a callback that writes
 * the whole file through a RiffWriter. Each run of the callback lists the pass's samples and then
 * writes the INFO list, the sample data and the preset data, in that order. sampleData stores each
 * sample's start and end points while it writes the audio, and presets reads those points back, so
 * sampleData must run first on the same vector. The misfit check and the real save both run this
 * same layout. A linked stereo pass gives a left and right sample that name each other.
 */
#include "export/Sf2Bank.h"

#include <algorithm>
#include <array>
#include <vector>

#include "analysis/WaveWriter.h"
#include "export/DlsBank.h"
#include "export/RiffWriter.h"
#include "export/SaveNames.h"
#include "platform/Dialogs.h"

namespace exporting {

namespace {

constexpr size_t kNameWidth = 20;
// Points are counted at two bytes each, so this gap is written as 92 zero bytes.
constexpr int64_t kZeroPoints = 46;  // after every sample
constexpr int kRootKey = 60;
constexpr int16_t kPan = 500;

// SoundFont 2 generator operator numbers, as written in pgen and igen.
enum Generator : uint16_t { Pan = 17, Instrument = 41, KeysGen = 43, SampleId = 53, RootKey = 58 };
enum SampleType : uint16_t { Mono = 1, Right = 2, Left = 4 };

constexpr std::array<const char*, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Links, starts and ends as counted, each checked against its field when written.
struct Sample {
  WaveSource source;
  int segment = 1;  // k
  int16_t pan = 0;
  uint16_t type = Mono;
  // Index of the partner sample in the vector; stays 0 for a mono sample.
  int64_t link = 0;
  int64_t start = 0;
  int64_t end = 0;
};

// Gives one sample per segment, or a left and right pair per segment for a linked pass. For
// example, two linked segments give L0 (link 1), R1 (link 0), L2 (link 3) and R3 (link 2), each
// tagged with its 1-based segment number.
std::vector<Sample> samplesOf(const BankJob& job, const BankPass& pass) {
  std::vector<Sample> samples;
  const bool linked = linkedPass(job, pass);
  for (size_t k = 0; k < pass.segments.size(); ++k) {
    const PlannedFile& segment = pass.segments[k];
    const int number = int(k) + 1;
    if (!linked) {
      samples.push_back({waveOf(job, pass, segment), number});
      continue;
    }
    const int64_t left = int64_t(samples.size());
    samples.push_back({channelOf(segment, 0), number, -kPan, Left, left + 1});
    samples.push_back({channelOf(segment, 1), number, kPan, Right, left});
  }
  return samples;
}

// The text, its terminator and one more zero byte when that keeps the size even.
void textItem(RiffWriter& w, FourCC id, std::string_view text) {
  w.beginChunk(id);
  w.bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // For example, "EMU8000" (7 bytes) gets one zero and becomes 8 bytes, while "INAM" text of 4
  // bytes gets two zeros and becomes 6.
  w.fill(text.size() % 2 ? 1 : 2);
  w.end();
}

void info(RiffWriter& w, const BankJob& job) {
  w.beginList("LIST", "INFO");
  w.beginChunk("ifil");
  // The file version is major 2, minor 0.
  w.le16(2);
  w.le16(0);
  w.end();
  textItem(w, "INAM", job.keymap.name);
  textItem(w, "isng", "EMU8000");
  textItem(w, "IENG", "Brackenloop");
  textItem(w, "ISFT", "Brackenloop v2.7");
  // Uses the job's clock when one is set and today() otherwise.
  textItem(w, "ICRD", sf2Date(job.clock ? job.clock() : today()));
  textItem(w, "ICMT", kBankComment);
  textItem(w, "ICOP", kBankCopyright);
  w.end();
}

// Counts points from the start of smpl. For example, two samples of 200 smoothed bytes give the
// first start 0 and end 100, with zeros up to 146, and the second start 146 and end 246.
void sampleData(RiffWriter& w, const BankJob& job, std::vector<Sample>& samples) {
  w.beginList("LIST", "sdta");
  w.beginChunk("smpl");
  int64_t point = 0;
  for (Sample& sample : samples) {
    const WaveSource& s = sample.source;
    w.audio(job.smoothPercent, s.start, s.stride, s.outChannels, s.length);
    sample.start = point;
    point += analysis::SmoothedLength(s.length, job.smoothPercent) / 2;
    sample.end = point;
    w.fill(2 * kZeroPoints);
    point += kZeroPoints;
  }
  w.end();
  w.end();
}

// A chunk of n zero bytes only; pmod and imod hold nothing but their terminal record.
void terminalZeros(RiffWriter& w, FourCC id, size_t n) {
  w.beginChunk(id);
  w.fill(n);
  w.end();
}

void presets(RiffWriter& w, const BankJob& job, const BankPass& pass,
             const std::vector<Sample>& samples) {
  const int64_t count = int64_t(samples.size());
  w.beginList("LIST", "pdta");
  w.beginChunk("phdr");
  w.field(job.presetName, kNameWidth);
  for (const uint16_t v : {0, 0, 0}) w.le16(v);  // preset, bank, bag
  w.fill(12);                                    // library, genre, morphology
  w.field("EOP", kNameWidth);
  // The EOP record's bag index 1 points just past the single pbag zone.
  for (const uint16_t v : {255, 255, 1}) w.le16(v);
  w.fill(12);
  w.end();
  w.beginChunk("pbag");
  // Zone 0 starts at generator 0; the terminal record starts at generator 1, after pgen's one
  // Instrument generator.
  for (const uint16_t v : {0, 0, 1, 0}) w.le16(v);
  w.end();
  terminalZeros(w, "pmod", 10);
  w.beginChunk("pgen");
  w.le16(Instrument);
  w.le16(0);
  w.fill(4);
  w.end();
  w.beginChunk("inst");
  w.field("Brackenloop", kNameWidth);
  w.le16(0);
  w.field("EOI", kNameWidth);
  // EOI's bag index equals the sample count; count16 refuses a count that overflows its field.
  w.count16(count);
  w.end();
  w.beginChunk("ibag");
  for (int64_t r = 0; r <= count; ++r) {
    // Each zone writes four generators (keys, pan, root key and sample id), so zone r starts at
    // 4*r; for example, r = 3 starts at 12.
    w.count16(4 * r);
    w.le16(0);
  }
  w.end();
  terminalZeros(w, "imod", 10);
  w.beginChunk("igen");
  for (size_t i = 0; i < samples.size(); ++i) {
    const KeyRange keys = keyRange(samples[i].segment, job.keymap);
    w.le16(KeysGen);
    w.bytes(std::array<uint8_t, 2>{uint8_t(keys.low), uint8_t(keys.high)}.data(), 2);
    w.le16(Pan);
    w.le16(uint16_t(samples[i].pan));
    w.le16(RootKey);
    w.le16(uint16_t(bankKey(samples[i].segment, job.keymap)));
    w.le16(SampleId);
    w.count16(int64_t(i));
  }
  // The terminal igen record.
  w.fill(4);
  w.end();
  w.beginChunk("shdr");
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    // A slice shorter than ten points keeps Start ≤ loop start ≤ loop end ≤ End.
    const int64_t loopStart = std::min(s.start + 8, s.end);
    // For example, start 146 and end 246 give a loop from 154 to 244, while start 0 and end 5 give
    // 5 and clamp(3, 5, 5) = 5.
    const int64_t loopEnd = std::clamp(s.end >= 2 ? s.end - 2 : int64_t(0), loopStart, s.end);
    w.field("BL" + paddedNumber(int(i) + 1, pass.width), kNameWidth);
    for (const int64_t v : {s.start, s.end, loopStart, loopEnd}) w.count32(v);
    w.le32(job.save.format.rate);
    // Original pitch 60 is followed by a pitch correction of 0.
    w.fill(1, kRootKey);
    w.fill(1, 0);
    w.count16(s.link);
    w.le16(s.type);
  }
  w.field("EOS", kNameWidth);
  // The EOS record is 46 bytes long, so 26 zeros follow its 20-byte name.
  w.fill(26);
  w.end();
  w.end();
}

}  // namespace

std::string sf2Date(const BankDate& date) {
  // Month 0 becomes January and month 13 becomes December, which keeps the index inside kMonths.
  const std::string month = kMonths[size_t(std::clamp(date.month, 1, 12) - 1)];
  return month + " " + std::to_string(date.day) + " ," + std::to_string(date.year);
}

namespace {

RiffLayout sf2Layout(const BankJob& job, const BankPass& pass) {
  // job and pass are captured by reference, so the layout must run while both still exist; the
  // samples are rebuilt on every run, so each run starts from fresh points.
  return [&job, &pass](RiffWriter& w) {
    std::vector<Sample> samples = samplesOf(job, pass);
    w.beginList("RIFF", "sfbk");
    info(w, job);
    sampleData(w, job, samples);
    presets(w, job, pass, samples);
    w.end();
  };
}

}  // namespace

std::string Sf2BankMisfit(const BankJob& job, const BankPass& pass) {
  return riffMisfit(sf2Layout(job, pass));
}

platform::SaveStatus WriteSf2Bank(const BankJob& job, const BankPass& pass) {
  return saveRiffFile(pass.name, sf2Layout(job, pass));
}

void ShowSf2SaveError(const std::string& reason) {
  platform::messageBox(platform::BoxIcon::Error, platform::withReason(kSf2SaveErrorText, reason));
}

}  // namespace exporting
