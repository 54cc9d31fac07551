#pragma once
// The clipboard's RIFF WAVE image: 46 header bytes (an 18-byte "fmt " chunk) and the
// 16-bit PCM data, as both copy commands build it; and the reading of an image some
// other program put there, checked whole before anything of the document changes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace editor {

constexpr size_t kClipboardHeaderBytes = 46;

// The image into kClipboardHeaderBytes + n bytes at `into`, e.g. the clipboard's own buffer.
void writeClipboardImage(uint8_t* into, uint16_t channels, uint32_t rate, uint32_t byteRate,
                         const uint8_t* data, size_t n);

// Where the audio of an accepted image lies and what it is; refusal is empty then.
struct ClipboardAudio {
  uint16_t channels = 0;
  uint32_t rate = 0;
  size_t dataOffset = 0;
  // The declared size cut to the bytes present and to whole frames; never 0.
  size_t dataSize = 0;
  std::string refusal;  // the message the paste shows instead
  bool accepted() const { return refusal.empty(); }
};

extern const char* const kPasteNot16Bit;
extern const char* const kPasteNotUsable;

// "RIFF" first; then, byte by byte, "fmt " with its fields and "data" with its size.
// Bits other than 16 are refused first; then a tag other than 1 (an extensible record of
// 16-bit PCM counts as 1), other than one or two channels, a rate of 0 or one whose byte
// rate does not fit 32 bits, a missing chunk or field, or no whole frame of data.
ClipboardAudio parseClipboardImage(const uint8_t* bytes, size_t size);

}  // namespace editor
