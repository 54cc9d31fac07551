#pragma once
// The Yamaha key maps as system-exclusive blocks: the EX's one voice message (its fixed
// blocks, one block per sample, 7-bit packed and summed), and the A3000's four sample
// messages per sample and its program block. Pure functions, no state; each block is
// F0 … F7 with data bytes below 80h, ready for MidiOutput::sendSysex.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "transfer/KeySequence.h"

namespace transfer::yamaha {

using Block = std::vector<uint8_t>;

constexpr int kExMostSamples = 127;     // Count travels as one data byte
constexpr int kA3000MostSamples = 48;   // the last slot value is then 0xFF
constexpr size_t kExPackFrom = 273;     // the packing starts in the fixed part

// Cut or padded with spaces to `width` characters, the text decoded as file names are;
// every character outside 0x20..0x7E becomes one space, so no text can break a message.
std::string fixedText(const std::string& text, size_t width);
// The profile's SysEx ID as the messages carry it: 1 to 16, anything else 1.
uint8_t sysexIdOf(uint8_t profileId);
// v as two bytes, high nibble first.
void appendNibbles(Block& out, uint8_t v);

// ---- EX ----
// From `from` on: seven bytes with their top bits cleared, then one byte holding those
// top bits (bit i for the i-th), for as long as eight or more bytes are left; the rest
// stays as it is.
void packSevenBit(Block& message, size_t from);
// (128 − the sum mod 128) mod 128.
uint8_t exChecksum(std::span<const uint8_t> bytes);
// The whole voice message; empty unless 1 ≤ count ≤ kExMostSamples and every key ≤ 127.
Block exVoiceMessage(const KeymapRequest& request);

// ---- A3000 ----
// Sample k's name before the search: k with three digits at least after SampleName, or
// in a batch the name sent k-th.
std::string a3000SampleName(const KeymapRequest& request, int k, const std::vector<std::string>* batchNames);
// The sampler's own spelling of `name`: its entries from the last towards the first, the
// first that contains it; never the very first entry. `name` itself when none does (an
// empty name matches nothing).
std::string samplerSpelling(const std::string& name, const std::vector<std::string>& samplerNames);
// Name, key, high key, low key; `name` goes out as 16 characters, keys in nibble form.
std::array<Block, 4> a3000SampleMessages(uint8_t sysexId, const std::string& name, uint8_t key,
                                         uint8_t highKey, uint8_t lowKey);
// The program over the names used (at most kA3000MostSamples; never fewer than eight
// slots); empty for more.
Block a3000ProgramBlock(uint8_t sysexId, const std::string& bankName, const std::vector<std::string>& usedNames);
// Every block of the key map in the order sent: four per sample, then the program. Keys
// clamped to 0..127; empty unless 1 ≤ count ≤ kA3000MostSamples and every key ≤ 127.
std::vector<Block> a3000Keymap(const KeymapRequest& request, uint8_t sysexId,
                               const std::vector<std::string>* batchNames,
                               const std::vector<std::string>& samplerNames);

}  // namespace transfer::yamaha
