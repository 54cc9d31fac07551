// The paste's reading of a clipboard image on any bytes, as the paste commands run it.
// An accepted image must name whole frames of bytes it really holds, in a format the
// document can take; the image the copy builds from them must read back the same.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "editor/ClipboardImage.h"

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so reading one byte past it is caught.
  const std::vector<uint8_t> image(data, data + size);
  const editor::ClipboardAudio audio = editor::parseClipboardImage(image.data(), image.size());
  if (!audio.accepted()) {
    require(audio.refusal == editor::kPasteNot16Bit || audio.refusal == editor::kPasteNotUsable,
            "a refusal with another text");
    return 0;
  }
  require(size >= 4 && std::memcmp(image.data(), "RIFF", 4) == 0, "accepted without RIFF");
  require(audio.channels == 1 || audio.channels == 2, "accepted channels");
  require(audio.rate > 0, "accepted rate 0");
  require(uint64_t(audio.rate) * 2 * audio.channels <= 0xFFFFFFFFu,
          "accepted a rate whose byte rate does not fit 32 bits");
  require(audio.dataSize > 0, "accepted without a frame");
  require(audio.dataSize % (2u * audio.channels) == 0, "accepted part of a frame");
  require(audio.dataOffset >= 8 && audio.dataOffset <= size && audio.dataSize <= size - audio.dataOffset,
          "data outside the image");
  require(std::memcmp(image.data() + audio.dataOffset - 8, "data", 4) == 0,
          "data not after its chunk id");

  const uint8_t* pcm = image.data() + audio.dataOffset;
  std::vector<uint8_t> again(editor::kClipboardHeaderBytes + audio.dataSize);
  editor::writeClipboardImage(again.data(), audio.channels, audio.rate,
                              audio.rate * 2u * audio.channels, pcm, audio.dataSize);
  const editor::ClipboardAudio back = editor::parseClipboardImage(again.data(), again.size());
  require(back.accepted(), "our own copy refused");
  require(back.channels == audio.channels && back.rate == audio.rate &&
              back.dataSize == audio.dataSize && back.dataOffset == editor::kClipboardHeaderBytes,
          "our own copy read differently");
  require(std::memcmp(again.data() + back.dataOffset, pcm, audio.dataSize) == 0,
          "our own copy's data");
  return 0;
}
