/*
 * Reads a WAV or AIFF header into PreviewFormat, choosing the form by the file name. WAV takes
 * channels and rate from fmt and the samples' place from data; AIFF takes them from COMM and SSND.
 * Any std::exception the parser throws turns into false.
 */
#include "playback/PreviewFormat.h"

#include "analysis/WavParser.h"

namespace playback {

namespace {

using analysis::ChunkInfo;
using analysis::fourCC;

// The form's header; a missing chunk here is let through, the next steps fail on it.
void enterForm(analysis::TWavParser& parser, bool wav, ChunkInfo& riff) {
  try {
    if (wav)
      parser.DescendRiff(fourCC("WAVE"), riff);
    else
      parser.CheckAiff();
  } catch (const analysis::EChunkNotFound&) {
  }
}

}  // namespace

bool readPreviewFormat(const std::string& fileName, PreviewFormat& format) {
  try {
    analysis::TWavParser parser;
    parser.Open(fileName);
    const bool wav = analysis::IsWavName(fileName);
    ChunkInfo riff;
    enterForm(parser, wav, riff);
    analysis::TWaveFormatEx wave;
    ChunkInfo data;
    if (wav) {
      ChunkInfo fmt;
      parser.DescendChunk(fourCC("fmt "), riff, fmt);
      uint8_t record[analysis::kFormatRecordBytes] = {};
      parser.ReadChunkData(fmt, record, analysis::kFormatRecordBytes);
      wave = analysis::decodeWaveFormat(record);
      parser.DescendChunk(fourCC("data"), riff, data);
    } else {
      parser.ReadCOMM(wave);
      parser.FindSSND(data);
    }
    // format is written only after every step has succeeded, so a failure leaves the caller's
    // values as they were.
    format.dataOffset = data.dwDataOffset;
    format.dataSize = int64_t(data.cksize);
    format.channels = wave.nChannels;
    format.rate = wave.nSamplesPerSec;
    format.aiff = !wav;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace playback
