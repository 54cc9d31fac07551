#pragma once
// The bytes of the Akai S2000/S3000 system-exclusive messages: the sampler's character
// set, its 7-bit and nibble encodings, the messages the driver sends and the fields it
// reads from the replies. Pure functions; the transport moves the bytes.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "transfer/KeySequence.h"

namespace transfer::akai {

using Bytes = std::vector<uint8_t>;
using Reply = std::span<const uint8_t>;

// ---- Character set ----
constexpr size_t kNameCodes = 12;
constexpr uint8_t kSpaceCode = 10;
constexpr uint8_t kLastCode = 40;
using NameCodes = std::array<uint8_t, kNameCodes>;
// Upper-cased; anything outside the sampler's 41 characters becomes a space.
uint8_t codeOf(char32_t c);
// At most 12 characters (not bytes) of a name in the system's encoding, padded with spaces.
NameCodes nameCodes(const std::string& name);
// Every code read; one above 40 reads as a space.
std::string nameText(std::span<const uint8_t> codes);

// ---- Encodings ----
std::array<uint8_t, 2> pair7(uint32_t n);   // n & 0x7F, then n >> 7
std::array<uint8_t, 4> quad7(uint32_t n);   // 7 bits a byte, least significant first
uint32_t readPair7(const uint8_t* p);
uint32_t readQuad7(const uint8_t* p);
// Nibble form: low nibble first; 16- and 32-bit values least significant byte first.
void putNibbles(Bytes& out, uint8_t value);
void putNibbles16(Bytes& out, uint16_t value);
void putNibbles32(Bytes& out, uint32_t value);
// The data byte at nibble pair p[0], p[1].
uint8_t readNibbles(const uint8_t* p);

// ---- Messages to the sampler ----
constexpr uint8_t kStatusRequest = 0x00;
constexpr uint8_t kStatusReply = 0x01;
constexpr uint8_t kProgramListRequest = 0x02;
constexpr uint8_t kSampleListRequest = 0x04;
constexpr uint8_t kProgram = 0x07;
constexpr uint8_t kKeygroup = 0x09;
constexpr uint8_t kHeaderRequest = 0x0A;
constexpr uint8_t kSampleHeader = 0x0B;
constexpr uint8_t kDataRequest = 0x0C;

constexpr size_t kHeaderBytes = 392;   // sample header and program
constexpr size_t kKeygroupBytes = 393;
constexpr size_t kFirstPiece = 200;    // the messages go out in two pieces
constexpr size_t kHeaderDataBytes = 192;
// The largest sample length a header's quad carries.
constexpr uint32_t kMostWords = 0x0FFFFFFF;

// F0 47 00 fn 48 F7: the status, program list and sample list requests.
Bytes buildRequest(uint8_t function);
Bytes buildHeaderRequest(uint32_t number);
// Number, start 0, words, 01 00: 18 bytes.
Bytes buildDataRequest(uint32_t number, uint32_t words);

struct SampleHeaderOut {
  uint32_t number = 0;
  uint8_t rootKey = 60;
  std::string name;
  uint32_t words = 0;  // at least 1
  uint32_t rate = 44100;
};
// 392 bytes: data byte 1 is 0 up to 22050 Hz, else 1; bytes 138-139 hold the rate.
Bytes buildSampleHeader(const SampleHeaderOut& header);
// 392 bytes: the 201 bytes of the first piece cut to 200, then the fixed second piece.
Bytes buildProgram(uint32_t number, const std::string& bankName, uint8_t lowKey, uint8_t highKey);
// 393 bytes for keygroup k (1-based) of the program just written.
Bytes buildKeygroup(uint8_t k, uint8_t lowKey, uint8_t highKey, const std::string& sampleName);

// ---- Replies, each read whole ----
// F0 … F7 with at least `least` bytes.
bool wholeMessage(Reply reply, size_t least);
// The status reply: free memory in words.
std::optional<uint32_t> parseFree(Reply reply);
// The program and sample lists: their entry count.
std::optional<uint32_t> parseCount(Reply reply);
struct SampleHeaderIn {
  std::string name;  // the 12 characters, trailing spaces kept
  uint32_t words = 0;
  uint32_t rate = 0;  // the 16-bit field, else 22050 or 44100 from data byte 1
};
std::optional<SampleHeaderIn> parseSampleHeader(Reply reply);
// F0 7E ?? 7C|7F ?? F7: the code, 0x7C wait or 0x7F go on.
std::optional<uint8_t> parseHandshake(Reply reply);
constexpr uint8_t kHandshakeWait = 0x7C;
constexpr uint8_t kHandshakeGo = 0x7F;
// The answer to a program or keygroup: true when refused (byte 5 = 1).
std::optional<bool> parseRefused(Reply reply);

// ---- Key maps ----
// Keygroup k lies on the key sequence (transfer/KeySequence.h).
// The lowest low key to the highest high key of keygroups 1..count, clamped to 0..127.
KeyRange programRange(uint8_t baseNote, uint8_t interval, bool whiteKeysOnly, int count);
// The base name up to its first ".", at most 9 characters, then k with 3 digits at least.
std::string keygroupSampleName(const std::string& baseName, int k);
constexpr int kMostKeygroups = 99;

}  // namespace transfer::akai
