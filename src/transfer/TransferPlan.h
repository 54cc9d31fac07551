#pragma once
// What a send hands the sampler, worked out before the send thread starts: every piece
// with its bytes, number, name and keys, and the key map that follows. A pure function
// of a snapshot taken on the main thread, so the thread changes no shared state and the
// sampler gets exactly the slices the segment files of a save would hold.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/KeymapModel.h"
#include "export/SaveJob.h"
#include "transfer/KeySequence.h"

namespace transfer {

struct TransferSnapshot {
  // makeSaveJob's of kind Region ("Send region") or Segments ("Send all in loop"); for a
  // stereo sample edited as two channels, firstChannel = lastChannel = the channel
  // chosen in the window (1 = L, 2 = R).
  exporting::SaveJob job;
  std::string currentFile;
  int32_t position = 0;      // the window's Position
  int32_t sampleOffset = 0;  // the profile's
  uint8_t samplerType = 0;
  bool autoMap = false;          // "Auto map" ticked and enabled
  bool mappingPossible = true;   // the keymap settings' warning label hidden
  exporting::KeymapSnapshot keymap;
};

struct PlannedPiece {
  int32_t start = 0;   // SendStart: byte offset of the first sample
  int32_t length = 0;  // SendLength: bytes per channel sent
  uint8_t channelStep = 1;
  int32_t number = 0;  // TransferSampleNumber: position + offset + pieces before it
  int32_t index = 1;   // number − position − offset + 1
  std::string name;
  uint8_t rootKey = 0;
  uint8_t lowKey = 0;
  uint8_t highKey = 0;
  // The question between segments comes after this piece.
  bool askNext = false;
};

// The SendKeymap call after the last piece, in the interface's argument order.
// count: the samples sent.
struct PlannedMapping : KeymapRequest {
  // Types 2 and 5 end their key map by resuming the thread; type 3's is done on return.
  bool waitsForResume = false;
};

struct TransferPlan {
  bool regionOnly = false;
  std::vector<PlannedPiece> pieces;
  std::optional<PlannedMapping> mapping;
};

// A range the save commands would find empty (rangeIsEmpty), or a job of another kind,
// plans no piece and no key map.
TransferPlan planTransfer(const TransferSnapshot& snapshot);

// The file-name part of `currentFile` up to its first ".".
std::string sendBaseName(const std::string& currentFile);
// The name of segment n (from 1) of `segmentCount` for sampler type `samplerType`.
std::string segmentName(const std::string& currentFile, uint8_t samplerType, int32_t n,
                        int32_t segmentCount, const std::string& unchanged);

}  // namespace transfer
