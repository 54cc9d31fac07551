/*
 * Defines the process-wide document variables with their starting values. It also provides the
 * helpers that turn points into 12-byte little-endian records and back, clamp 64-bit offsets to
 * record positions, and round offsets down to whole frames. The overflow flag and its counter are
 * changed only through raiseFoundOverflow and clearFoundOverflow.
 */
#include "analysis/Document.h"

#include <algorithm>
#include <limits>

#include "platform/Bytes.h"

namespace doc {

// The record layout is: position in bytes 0–3, Strength's two's-complement bits in bytes 4–7, then
// the four single bytes. out must hold 12 bytes. A Strength of -1 is written as 0xFFFFFFFF, and
// decodePoint reads it back as -1.
void encodePoint(const TPointRecord& point, uint8_t* out) {
  platform::writeLE32(out, point.Position);
  platform::writeLE32(out + 4, uint32_t(point.Strength));
  out[8] = point.Enabled;
  out[9] = point.Locked;
  out[10] = point.Channel;
  out[11] = point.Reserved;
}

TPointRecord decodePoint(const uint8_t* in) {
  TPointRecord point;
  point.Position = platform::readLE32(in);
  point.Strength = int32_t(platform::readLE32(in + 4));
  point.Enabled = in[8];
  point.Locked = in[9];
  point.Channel = in[10];
  point.Reserved = in[11];
  return point;
}

// For example, -5 becomes 0 and 5000000000 becomes 4294967295.
uint32_t toPosition(int64_t offset) {
  return uint32_t(std::clamp<int64_t>(offset, 0, std::numeric_limits<uint32_t>::max()));
}

// 16-bit stereo gives 4. Zero channels, or fewer than 8 bits, would give 0, so 2 is used instead.
int64_t frameBytes() {
  const int64_t bytes = int64_t(SampleBits / 8) * SampleChannels;
  return bytes > 0 ? bytes : 2;
}

// C++ % keeps the sign of the offset, so a negative remainder is moved up by one frame first. With
// 4-byte frames, 7 becomes 4 and -3 becomes -4.
int64_t frameFloor(int64_t offset) {
  const int64_t frame = frameBytes();
  const int64_t rest = offset % frame;
  return offset - (rest < 0 ? rest + frame : rest);
}

platform::MemoryStream SampleStream;
int64_t SampleSize = 0;
uint32_t SampleRate = 44100;
uint32_t SampleByteRate = 0;
uint16_t SampleBits = 16;
uint16_t SampleChannels = 1;
bool FileLoaded = false;
std::string CurrentFile;
std::string PendingFileName;
FileStamp FileDate;
bool FileReadOnly = false;

PointTable FoundPoints{};
std::atomic<int32_t> FoundCount{0};
PointTable SegmentPoints{};
int32_t SegmentCount = 0;
int32_t Threshold = 65535;

std::atomic<bool> FoundOverflow{false};
std::atomic<uint32_t> FoundOverflowRaises{0};

// exchange returns the old value, so the counter rises only on a clear-to-set change. Repeated
// raises without a clear leave it unchanged.
void raiseFoundOverflow() {
  if (!FoundOverflow.exchange(true)) ++FoundOverflowRaises;
}

void clearFoundOverflow() { FoundOverflow = false; }

int64_t LeftLocator = 0;
int64_t RightLocator = 0;
uint16_t LoopBars = 1;
uint16_t LoopBeats = 0;
double LoopTempo = 0;
int64_t ViewStart = 0;
int64_t ViewEnd = 0;
int64_t ViewLength = 0;
double ZoomFactor = 1.0;
int64_t SelectedStart = 0;
int64_t SelectedEnd = 0;
uint8_t SelectedChannel = 1;
bool SoloLeft = false;

bool StereoLinked = false;
uint8_t FirstChannel = 1;
uint8_t LastChannel = 1;

std::atomic<bool> Busy{false};
std::atomic<bool> WaveDirty{false};
std::atomic<bool> WriteFailed{false};
uint8_t SmoothPercent = 0;
bool SmoothEndPoints = true;
std::string SaveExt;
std::atomic<bool> AnalysisPending{false};
std::atomic<bool> RefineOnly{false};
std::atomic<bool> AnalysisRunning{false};
platform::ThreadRef AnalysisThread;
platform::ThreadRef WorkerThread;

TAnalysisSettings AnalysisSettings;
double PreEmphasis = 0.63;

bool UndoEnabled = true;
int64_t UndoSize = 0;
platform::RawBytes UndoFileBytes;
int64_t UndoStart = 0;
std::array<TPointRecord, kSavedRecords> UndoPoints{};
int32_t UndoFoundCount = 0;
uint32_t UndoRate = 44100;
uint8_t UndoChannels = 1;
bool UndoStereoLinked = false;
uint8_t UndoState = 0;
std::optional<platform::TempFile> UndoStream;
bool UndoTitleClean = false;
TPointRecord UndoRemovedPoint{};
uint8_t UndoPointEnabled = 0;
uint8_t UndoPointLocked = 0;

bool LoopPlaying = false;
bool PointsReplaced = false;
bool DragLineShown = false;
int32_t SelectedIndex = 1;
int32_t SelectedIndexSaved = 0;
bool SegmentSelected = false;
bool PasteIntoNew = false;
int32_t AddLineX = -1;
bool CursorRunning = false;
int32_t PlayCursorX = 0;
int64_t PlayStart = 0;
int64_t PlayLength = 0;
int64_t LoopStart = 0;
int64_t LoopEnd = 0;
int32_t CursorStep = 1;
bool DisabledIconHover = false;
bool LockIconHover = false;

// Any channel count other than 1 reads as stereo. For example, 24 bits at 48000 with 2 channels
// gives "24 Bit / 48000 hz stereo".
std::string formatStatusText() {
  return std::to_string(SampleBits) + " Bit / " + std::to_string(SampleRate) + " hz" +
         (SampleChannels == 1 ? " mono" : " stereo");
}

}  // namespace doc
