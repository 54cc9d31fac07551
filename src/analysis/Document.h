#pragma once
// The one open document. It has no object of its own: these process-wide variables are
// read and written directly by the main window, the worker threads and the other
// windows. Workers own them only while Busy is set and the main window takes no input;
// the flags they share with the main thread are atomic.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/MemoryStream.h"
#include "platform/TempFiles.h"
#include "platform/Thread.h"

namespace doc {

// ---- Points ------------------------------------------------------------------------

// 12 bytes, the same in memory, in the undo copy and in point files.
struct TPointRecord {
  uint32_t Position = 0;  // byte offset into SampleStream
  int32_t Strength = 0;   // compared with Threshold as a signed number
  uint8_t Enabled = 0;
  uint8_t Locked = 0;
  uint8_t Channel = 0;  // 1 mono or right, 2 left; never 0 in a drawn point
  uint8_t Reserved = 0;
};
static_assert(sizeof(TPointRecord) == 12);

constexpr int kRecordBytes = 12;
constexpr int kMaxPoints = 8192;
constexpr int kPointSlots = kMaxPoints + 2;  // start sentinel, points, end sentinel
constexpr int kSavedRecords = kMaxPoints + 1;  // records 0..8192 of the undo copy and point files
static_assert(kPointSlots == 8194);

using PointTable = std::array<TPointRecord, kPointSlots>;

// Field by field, little-endian.
void encodePoint(const TPointRecord& point, uint8_t* out);
TPointRecord decodePoint(const uint8_t* in);

// ---- Offsets -----------------------------------------------------------------------

// Offsets and lengths are 64-bit in memory and 32-bit in a record; this is the one
// conversion, saturating instead of wrapping.
uint32_t toPosition(int64_t offset);
// The offset rounded down to a whole frame of the open sample.
int64_t frameFloor(int64_t offset);
int64_t frameBytes();

// ---- The sample and its format -----------------------------------------------------

// What tells a changed file from the open one: its modification time and size, as
// stat() gives them, so taking it never opens the file.
struct FileStamp {
  bool exists = false;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  int64_t size = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

extern platform::MemoryStream SampleStream;
extern int64_t SampleSize;
extern uint32_t SampleRate;
extern uint32_t SampleByteRate;
extern uint16_t SampleBits;
extern uint16_t SampleChannels;
extern bool FileLoaded;
extern std::string CurrentFile;  // the main window's field; "Untitled" for a pasted document
extern std::string PendingFileName;
extern FileStamp FileDate;
extern bool FileReadOnly;

// Status panel 1's format: "16 Bit / 44100 hz mono" or "... stereo".
std::string formatStatusText();

// ---- Points ------------------------------------------------------------------------

extern PointTable FoundPoints;
extern std::atomic<int32_t> FoundCount;
extern PointTable SegmentPoints;
extern int32_t SegmentCount;
extern int32_t Threshold;

// Set by a writer of FoundPoints that had to drop points; cleared by a rebuild that
// dropped none. The display warns once each time it goes from clear to set.
extern std::atomic<bool> FoundOverflow;
extern std::atomic<uint32_t> FoundOverflowRaises;  // clear-to-set changes so far
void raiseFoundOverflow();
void clearFoundOverflow();

// ---- Region, view and selection ----------------------------------------------------

extern int64_t LeftLocator;
extern int64_t RightLocator;
extern uint16_t LoopBars;
extern uint16_t LoopBeats;
extern double LoopTempo;
extern int64_t ViewStart;
extern int64_t ViewEnd;
extern int64_t ViewLength;
extern double ZoomFactor;
extern int64_t SelectedStart;
extern int64_t SelectedEnd;
extern uint8_t SelectedChannel;
extern bool SoloLeft;

// ---- Channels ----------------------------------------------------------------------

extern bool StereoLinked;
extern uint8_t FirstChannel;
extern uint8_t LastChannel;

// ---- Long work ---------------------------------------------------------------------

extern std::atomic<bool> Busy;
extern std::atomic<bool> WaveDirty;
extern std::atomic<bool> WriteFailed;
extern uint8_t SmoothPercent;
// The keymap window's "Smooth sample end points" box, as the writers see it.
extern bool SmoothEndPoints;
extern std::string SaveExt;
extern std::atomic<bool> AnalysisPending;
extern std::atomic<bool> RefineOnly;
extern std::atomic<bool> AnalysisRunning;
extern platform::ThreadRef AnalysisThread;
extern platform::ThreadRef WorkerThread;

struct TAnalysisSettings {
  int32_t BlockSize = 280;
  int32_t FindSize = 205;
  double lfac = 0.5;
  double pfac = 0.495;
  double oprec = 0.495;
  double nprec = 0.5;
  double prevdiv = 2.9;
  double lendiv = 3.91;
  double sndl = 0.459;
  double sndp = 0.4;
  double sndp2 = 0.3;
};
extern TAnalysisSettings AnalysisSettings;
extern double PreEmphasis;

// ---- Undo copy (the audio copy itself lives in the undo file) -----------------------

extern bool UndoEnabled;
// The undo file ("BLT", owner only, descriptor kept): made by the main window at start,
// removed at its close; read and written through platform::FileStream. Empty when the
// temporary folder could not take it, and undo then stays off.
extern std::optional<platform::TempFile> UndoStream;
extern int64_t UndoSize;
// The bytes the undo file holds, kept in memory by the last whole-sample exchange so the
// next one (the redo, or the undo after it) need not read them back. Empty whenever the
// file may hold anything else: every recorder and reset of the undo empties it.
extern platform::RawBytes UndoFileBytes;
extern int64_t UndoStart;
extern std::array<TPointRecord, kSavedRecords> UndoPoints;
extern int32_t UndoFoundCount;
extern uint32_t UndoRate;
extern uint8_t UndoChannels;
extern bool UndoStereoLinked;
extern uint8_t UndoState;
extern bool UndoTitleClean;
extern TPointRecord UndoRemovedPoint;
// A point edit's record as it was: its Enabled and Locked bytes before the edit.
extern uint8_t UndoPointEnabled;
extern uint8_t UndoPointLocked;

// ---- Main-window state that the resets touch -----------------------------------------

extern bool LoopPlaying;
// A command has just replaced the points; the next redraw keeps the channel choice.
extern bool PointsReplaced;
extern bool DragLineShown;
extern int32_t SelectedIndex;
extern int32_t SelectedIndexSaved;
extern bool SegmentSelected;
extern bool PasteIntoNew;
extern int32_t AddLineX;
extern bool CursorRunning;
extern int32_t PlayCursorX;
// The transport's own: where the cursor counts from and wraps, the loop being played
// (whole frames for stereo) and the step that scales the cursor timer's interval.
extern int64_t PlayStart;
extern int64_t PlayLength;
extern int64_t LoopStart;
extern int64_t LoopEnd;
extern int32_t CursorStep;
extern bool DisabledIconHover;
extern bool LockIconHover;

}  // namespace doc
