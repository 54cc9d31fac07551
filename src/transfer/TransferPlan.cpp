/*
 * Turns a TransferSnapshot into a TransferPlan. planTransfer gives an empty plan for any other job
 * kind or for an empty range. Otherwise it adds one region piece, or walks every segment file of
 * every channel pass, numbering the pieces through a single Counter. Last, when mapsKeys allows,
 * it adds a key map whose count and first number come from that Counter.
 */
#include "transfer/TransferPlan.h"

#include "export/ChannelPass.h"
#include "export/SaveNames.h"
#include "export/SegmentPlan.h"
#include "transfer/NameCharacters.h"

namespace transfer {

namespace {

// These limits apply before a three-digit number is added: 10 characters for types 2 to 4, 9 for
// type 5.
constexpr size_t kBaseNameChars = 10;
constexpr size_t kShortBaseNameChars = 9;  // type 5
// Type 1 keeps name, the digits of the segment count and two more within 16.
constexpr size_t kTypeOneNameChars = 16;

std::string cut(const std::string& text, size_t chars) { return firstCharacters(text, chars); }

// first is Position plus the offset, and piece k gets number first + k − 1 and index k. With first
// 10, the third piece gets number 12.
struct Counter {
  int32_t first = 0;
  int32_t sent = 0;
};

PlannedPiece pieceFrom(const exporting::SaveJob& job, const exporting::PlannedFile& file,
                       Counter& counter) {
  PlannedPiece piece;
  piece.start = int32_t(file.start);
  // The sampler counts one channel: a file holding both is halved.
  piece.length = int32_t(file.mode == 3 ? file.length / 2 : file.length);
  // The step is 2 only for a stereo job with stereoLinked set.
  piece.channelStep = job.stereo() && job.stereoLinked ? 2 : 1;
  // The counter advances after it is read, so the order of calls fixes the numbering.
  piece.number = counter.first + counter.sent;
  piece.index = counter.sent + 1;
  ++counter.sent;
  return piece;
}

// Only the drivers that place samples on keys themselves get keys with each sample;
// the others map them afterwards, or not at all.
void setKeys(PlannedPiece& piece, const TransferSnapshot& snapshot) {
  if (!snapshot.autoMap) return;
  if (snapshot.samplerType != 4 && snapshot.samplerType != 5) return;
  const exporting::KeymapSnapshot& keymap = snapshot.keymap;
  piece.rootKey = uint8_t(exporting::bankKey(piece.index, keymap));
  // Type 5 gets a single key. Type 4 gets the bankKey root and the keyRange bounds, each cut to
  // eight bits.
  if (snapshot.samplerType == 5) {
    piece.lowKey = piece.highKey = piece.rootKey;
    return;
  }
  const exporting::KeyRange range = exporting::keyRange(piece.index, keymap);
  piece.lowKey = uint8_t(range.low);
  piece.highKey = uint8_t(range.high);
}

PlannedPiece regionPiece(const TransferSnapshot& snapshot, Counter& counter) {
  const exporting::SaveJob& job = snapshot.job;
  exporting::PlannedFile file = exporting::regionFile(job);
  // Choosing the second of two channels edited apart moves the start by 2 bytes. The region keeps
  // the base name unchanged and is given no keys.
  if (job.channelsApart() && job.firstChannel == 2) file.start += 2;
  PlannedPiece piece = pieceFrom(job, file, counter);
  piece.name = sendBaseName(snapshot.currentFile);
  return piece;
}

void addWalk(TransferPlan& plan, const TransferSnapshot& snapshot, Counter& counter) {
  const exporting::SaveJob& job = snapshot.job;
  const std::string unchanged = sendBaseName(snapshot.currentFile);
  for (const exporting::ChannelPass& pass : exporting::channelPasses(job)) {
    const std::vector<exporting::PlannedFile> files = exporting::passSegmentFiles(job, pass);
    // count is per pass, while index runs on through the shared counter: two passes of 3 files
    // give indices 1 to 6, with count 3 each time. askNext holds while the file's number is below
    // that count.
    const int32_t count = int32_t(files.size());
    for (const exporting::PlannedFile& file : files) {
      PlannedPiece piece = pieceFrom(job, file, counter);
      piece.name = segmentName(snapshot.currentFile, snapshot.samplerType, piece.index, count,
                               unchanged);
      setKeys(piece, snapshot);
      piece.askNext = file.number < count;
      plan.pieces.push_back(std::move(piece));
    }
  }
}

// Type 4 is left out because setKeys has already given its pieces keys.
bool mapsKeys(const TransferSnapshot& snapshot, const TransferPlan& plan) {
  return !plan.regionOnly && !plan.pieces.empty() && snapshot.autoMap &&
         snapshot.mappingPossible && snapshot.samplerType != 4;
}

PlannedMapping mappingOf(const TransferSnapshot& snapshot, const Counter& counter) {
  const exporting::KeymapSnapshot& keymap = snapshot.keymap;
  PlannedMapping mapping;
  mapping.bankName = keymap.name;
  // Type 2's sample name is the base name cut to 10 characters; the other types take the whole
  // file-name part.
  mapping.sampleName = snapshot.samplerType == 2
                           ? cut(sendBaseName(snapshot.currentFile), kBaseNameChars)
                           : exporting::fileNamePart(snapshot.currentFile);
  mapping.baseNote = uint8_t(exporting::baseNote(keymap));
  mapping.interval = uint8_t(keymap.interval);
  mapping.whiteKeysOnly = keymap.whiteKeys;
  // The count passes through 16 bits, so 65537 pieces give a count of 1.
  mapping.count = int32_t(uint16_t(counter.sent));
  mapping.firstNumber = counter.first;
  mapping.waitsForResume = snapshot.samplerType == 2 || snapshot.samplerType == 5;
  return mapping;
}

}  // namespace

// "take.1.wav" gives "take". With no dot, find returns npos and the whole name is kept.
std::string sendBaseName(const std::string& currentFile) {
  const std::string file = exporting::fileNamePart(currentFile);
  return file.substr(0, file.find('.'));
}

std::string segmentName(const std::string& currentFile, uint8_t samplerType, int32_t n,
                        int32_t segmentCount, const std::string& unchanged) {
  const std::string base = sendBaseName(currentFile);
  // Type 1 must fit in 16 characters. The 16-character base "LongSampleName12" with 12 segments
  // needs 16 + 2 + 2 > 16, so it is cut to 12 characters before the unpadded n, as in
  // "LongSampleNa5".
  if (samplerType == 1) {
    const size_t digits = std::to_string(segmentCount).size();
    const bool tooLong = characterCount(base) + digits + 2 > kTypeOneNameChars;
    return (tooLong ? cut(base, kTypeOneNameChars - 2 - digits) : base) + std::to_string(n);
  }
  // Type 0 and types above 5 take the caller's unchanged name.
  if (samplerType < 2 || samplerType > 5) return unchanged;
  const size_t chars = samplerType == 5 ? kShortBaseNameChars : kBaseNameChars;
  return cut(base, chars) + exporting::paddedNumber(n, 3);
}

TransferPlan planTransfer(const TransferSnapshot& snapshot) {
  const exporting::SaveJob& job = snapshot.job;
  TransferPlan plan;
  // regionOnly is set before the empty check, so an empty region still comes back flagged.
  plan.regionOnly = job.kind == exporting::SaveKind::Region;
  if (!plan.regionOnly && job.kind != exporting::SaveKind::Segments) return plan;
  if (exporting::rangeIsEmpty(job)) return plan;

  Counter counter{snapshot.position + snapshot.sampleOffset};
  if (plan.regionOnly)
    plan.pieces.push_back(regionPiece(snapshot, counter));
  else
    addWalk(plan, snapshot, counter);
  if (mapsKeys(snapshot, plan)) plan.mapping = mappingOf(snapshot, counter);
  return plan;
}

}  // namespace transfer
