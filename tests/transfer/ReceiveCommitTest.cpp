// A received sample taken into the document: the rate rounding and the name cleaning;
// the commit of the driver's buffer with its undo copy, and the reports that change
// nothing; the adoption as a new document or in place of the open one, on a recording
// host.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/DocumentResets.h"
#include "editor/UndoModel.h"
#include "editor/ViewFixture.h"
#include "platform/FileStream.h"
#include "platform/TempFiles.h"
#include "support/MouseDocument.h"
#include "support/RecordingHost.h"
#include "support/Settle.h"
#include "transfer/ReceiveCommit.h"
#include "transfer/TransferState.h"

namespace {

using transfer::ReceiveOutcome;

using Bytes = std::vector<uint8_t>;

// Writes the word low byte first, through uint16_t, so a negative value keeps its two's-complement
// bits. For example, -5000 is 0xEC78 and goes out as 0x78, 0xEC.
void appendWord(Bytes& bytes, int16_t word) {
  bytes.push_back(uint8_t(uint16_t(word) & 0xFF));
  bytes.push_back(uint8_t(uint16_t(word) >> 8));
}

// Mono words w(i) = 100 i - 5000, i = 0 .. 99: 200 bytes.
Bytes receivedWords() {
  Bytes bytes;
  for (int i = 0; i < 100; ++i) appendWord(bytes, int16_t(100 * i - 5000));
  return bytes;
}

// Stereo frames (n, -n - 1), n = 0 .. 999: 4000 bytes.
Bytes beatFrames() {
  Bytes bytes;
  // Frame n holds n on the left and -n - 1 on the right, so no frame has equal channels and every
  // frame differs from every other.
  for (int n = 0; n < 1000; ++n) {
    appendWord(bytes, int16_t(n));
    appendWord(bytes, int16_t(-n - 1));
  }
  return bytes;
}

Bytes streamBytes(const platform::MemoryStream& stream) {
  return Bytes(stream.data(), stream.data() + stream.size());
}

template <size_t N>
Bytes pointBytes(const std::array<doc::TPointRecord, N>& table) {
  // Each record is encoded into its own kRecordBytes slot, so two point tables compare byte for
  // byte inside DocumentImage.
  Bytes bytes(N * doc::kRecordBytes);
  for (size_t i = 0; i < N; ++i) doc::encodePoint(table[i], bytes.data() + i * doc::kRecordBytes);
  return bytes;
}

Bytes undoFileBytes() {
  // Gives an empty result when no undo file is open. Otherwise it reads the whole file, taking a
  // size that cannot be read as zero bytes.
  if (!doc::UndoStream) return {};
  platform::FileStream file(*doc::UndoStream);
  Bytes bytes(size_t(file.size().value_or(0)));
  file.readAt(0, bytes.data(), int64_t(bytes.size()));
  return bytes;
}

void fillBuffer(const Bytes& bytes) { transfer::ReceiveBuffer.assign(bytes); }

// Everything a refused receive must leave as it was.
struct DocumentImage {
  Bytes stream;
  int64_t size, left, right, viewStart, viewEnd;
  uint32_t rate, byteRate;
  uint16_t bits, channels;
  bool linked, loaded;
  Bytes found;
  int32_t foundCount;
  std::string file, caption, undoCaption;
  uint8_t undoState, undoChannels;
  int64_t undoSize, undoStart;
  uint32_t undoRate;
  bool undoLinked, undoTitleClean;
  Bytes undoPoints, undoFile;
  int32_t undoFoundCount;

  // The braced list follows the struct's field order, so a field added above must be added here in
  // the same place.
  static DocumentImage take(const testing_support::RecordingHost& host) {
    return {streamBytes(doc::SampleStream), doc::SampleSize, doc::LeftLocator,
            doc::RightLocator, doc::ViewStart, doc::ViewEnd, doc::SampleRate,
            doc::SampleByteRate, doc::SampleBits, doc::SampleChannels, doc::StereoLinked,
            doc::FileLoaded, pointBytes(doc::FoundPoints), doc::FoundCount, doc::CurrentFile,
            host.caption_, host.undoCaption_, doc::UndoState, doc::UndoChannels,
            doc::UndoSize, doc::UndoStart, doc::UndoRate, doc::UndoStereoLinked,
            doc::UndoTitleClean, pointBytes(doc::UndoPoints), undoFileBytes(),
            doc::UndoFoundCount};
  }
  // The defaulted comparison checks every field, so a refused receive that touches any one of them
  // fails the test.
  friend bool operator==(const DocumentImage&, const DocumentImage&) = default;
};

class ReceiveCommitDocument : public testing::Test {
 protected:
  void SetUp() override {
    // The document code reports to this recording host. A fresh temporary undo file and cleared
    // receive flags give each test the same start.
    analysis::installDocumentHost(&host);
    doc::UndoStream = platform::createTempFile("BLT");
    ASSERT_TRUE(doc::UndoStream);
    doc::UndoEnabled = true;
    transfer::ReceivedNewDocument = transfer::ReceivedSample = false;
  }
  void TearDown() override {
    // Lets any load or analysis that a test started finish before the globals under it are
    // cleared. The temporary undo file is then deleted.
    testing_support::settleLoadAndAnalysis();
    if (doc::UndoStream) doc::UndoStream->remove();
    doc::UndoStream.reset();
    doc::UndoEnabled = false;
    doc::UndoSize = 0;
    doc::SampleStream.clear();
    transfer::ReceiveBuffer.clear();
    transfer::ReceivedNewDocument = transfer::ReceivedSample = false;
    doc::AnalysisPending = false;
    doc::PendingFileName.clear();
    editor_testing::clearMouseDocument();
    analysis::installDocumentHost(nullptr);
  }

  // "/t/beat.wav": stereo 44100 Hz, 4000 bytes of frames (n, -n - 1), three points,
  // linked, unmodified.
  void loadBeat() {
    editor_testing::clearMouseDocument();
    doc::SampleStream.assign(beatFrames());
    // 1000 stereo 16-bit frames make 4000 bytes, and the byte rate is 44100 × 4 = 176400.
    doc::SampleSize = 4000;
    doc::SampleChannels = 2;
    doc::SampleRate = 44100;
    doc::SampleByteRate = 176400;
    doc::SampleBits = 16;
    doc::StereoLinked = true;
    doc::FileLoaded = true;
    doc::CurrentFile = "/t/beat.wav";
    doc::LeftLocator = 400;
    doc::RightLocator = 3600;
    editor_testing::setView(1000, 3000);
    editor_testing::setFoundPoints({{1000}, {2000}, {3000}});
    host.caption_ = "beat.wav - Brackenloop";
  }

  // An earlier undo level (a reverse) that a receive which commits nothing must keep.
  void earlierUndoLevel() {
    // Puts eight bytes in the undo file with a reverse recorded over them. A receive that commits
    // nothing must leave this level, its points and the Redo caption as they are.
    const Bytes saved = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    ASSERT_TRUE(platform::FileStream(*doc::UndoStream).writeAt(0, saved.data(), 8));
    doc::UndoState = editor::kUndoReversed;
    doc::UndoSize = 8;
    doc::UndoStart = 100;
    doc::UndoRate = 22050;
    doc::UndoChannels = 1;
    doc::UndoStereoLinked = false;
    doc::UndoPoints = {};
    doc::UndoPoints[1].Position = 77;
    doc::UndoFoundCount = 1;
    doc::UndoTitleClean = true;
    host.undoCaption_ = "&Redo";
  }

  ReceiveOutcome commit(uint8_t channels, uint32_t rate, int32_t byteLength,
                        bool roundRate = true) {
    return transfer::commitReceivedSample(channels, rate, byteLength, roundRate, undo);
  }

  testing_support::RecordingHost host;
  editor_testing::FakeViewWindow window;
  editor_testing::FakeTransport transport;
  editor::UndoModel undo{host, transport, window};
};

TEST(ReceiveCommit, RoundsRatesToAStandardRateOrTheEvenHundred) {
  struct Row {
    uint32_t in, out;
  };
  // A rate within 1 of a standard rate snaps to it (44099, 11024, 7999). Otherwise it goes to the
  // nearest hundred, with a tie going to the even hundred (44050 to 44000, 44150 to 44200, 250 to
  // 200), and never below 100. 4294967295 becomes 4294967200, since 4294967300 would not fit in 32
  // bits.
  const Row rows[] = {
      {44100, 44100}, {44099, 44100}, {44101, 44100}, {44050, 44000}, {44150, 44200},
      {44250, 44200}, {44049, 44000}, {44051, 44100}, {11025, 11025}, {11024, 11025},
      {11026, 11025}, {11027, 11000}, {11023, 11000}, {22050, 22050}, {22049, 22050},
      {22051, 22050}, {22052, 22100}, {22048, 22000}, {7999, 8000},   {8001, 8000},
      {15999, 16000}, {32001, 32000}, {31950, 32000}, {47999, 48000}, {48001, 48000},
      {88199, 88200}, {88201, 88200}, {96001, 96000}, {95999, 96000}, {12345, 12300},
      {150, 200},     {250, 200},     {149, 100},     {50, 100},      {1, 100},
      {4294967295u, 4294967200u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(transfer::roundReceivedRate(row.in), row.out);
  }
}

TEST(ReceiveCommit, CleansSamplerNamesIntoFileNames) {
  struct Row {
    std::string in, out;
  };
  // Trailing spaces are cut but leading ones are kept. '/', tab, newline, DEL, NUL and each C1
  // control character each become one underscore. Other UTF-8 text, the no-break space included,
  // stays as it is.
  const Row rows[] = {
      {"LOOP", "LOOP"},
      {"LOOP    ", "LOOP"},
      {"A/B", "A_B"},
      {"/", "_"},
      {"Kick\tSnare", "Kick_Snare"},
      {"Bass\x01", "Bass_"},
      {"Hat\n", "Hat_"},
      {"x\x7f", "x_"},
      {std::string("a\0b", 3), "a_b"},
      {"  Pad  ", "  Pad"},
      {"Br\xC3\xBC" "cke", "Br\xC3\xBC" "cke"},  // a letter of Latin-1 stays
      {"Gap\xC2\x85Z", "Gap_Z"},           // a C1 control character is one "_"
      {"Caf\xC2\xA0", "Caf\xC2\xA0"},      // no-break space is no control
      {"   ", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(transfer::cleanSampleName(row.in), row.out);
  }
}

TEST(ReceiveCommit, NamesANewDocumentAfterTheSampler) {
  struct Row {
    int type;
    std::string name, file;
  };
  // Type 0 never takes the sampler's name. Other types use the cleaned name plus ".wav", even with
  // the third field false, and fall back to Untitled.wav when cleaning leaves nothing. A dot
  // already in the name is kept, not taken as an extension.
  const Row rows[] = {
      {0, "LOOP", "Untitled.wav"},   {0, "", "Untitled.wav"},   {1, "", "Untitled.wav"},
      {3, "   ", "Untitled.wav"},    {3, "LOOP", "LOOP.wav"},   {2, "A/B  ", "A_B.wav"},
      {5, "Kick.Loop", "Kick.Loop.wav"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " " + row.name);
    EXPECT_EQ(transfer::newDocumentName({row.type, row.name, false}), row.file);
  }
}

TEST(ReceiveCommit, TellsAFittingReportFromOneThatIsNot) {
  struct Row {
    uint8_t channels;
    uint32_t rate;
    int32_t length;
    int64_t buffer;
    bool fits;
  };
  // A report fits when it has one or two channels, a nonzero rate, and a positive length that
  // equals the buffer and holds whole 16-bit frames. Its byte rate must also fit 32 bits:
  // 1073741823 × 4 = 4294967292 fits, while 1073741824 × 4 = 2^32 does not.
  const Row rows[] = {
      {1, 48000, 200, 200, true},     {2, 44100, 4000, 4000, true},
      {2, 1073741823u, 4, 4, true},   {1, 4294967295u, 2, 2, false},
      {2, 1073741824u, 4, 4, false},  {0, 48000, 200, 200, false},
      {3, 48000, 600, 600, false},    {1, 0, 200, 200, false},
      {1, 48000, 199, 199, false},    {2, 48000, 202, 202, false},
      {1, 48000, 200, 198, false},    {1, 48000, 200, 202, false},
      {1, 48000, -2, -2, false},      {1, 48000, 0, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.channels) + " " + std::to_string(row.rate) + " " +
                 std::to_string(row.length) + " " + std::to_string(row.buffer));
    EXPECT_EQ(transfer::receiveFits(row.channels, row.rate, row.length, row.buffer), row.fits);
  }
}

TEST_F(ReceiveCommitDocument, AReceivedSampleReplacesTheLoadedOneAndKeepsItForUndo) {
  loadBeat();
  fillBuffer(receivedWords());
  // The commit moves the driver's buffer into the document and empties the buffer. It sets
  // ReceivedSample and gives the player the new format. The checks on the document follow the
  // adoption.
  ASSERT_EQ(commit(1, 48000, 200), ReceiveOutcome::Committed);
  EXPECT_TRUE(transfer::ReceivedSample);
  EXPECT_FALSE(transfer::ReceivedNewDocument);
  EXPECT_EQ(transfer::ReceiveBuffer.size(), 0);
  EXPECT_TRUE(host.recorded("setPlayerFormat(48000,1)"));

  transfer::adoptReceivedSample({3, "LOOP", false});
  testing_support::settleLoadAndAnalysis();

  EXPECT_EQ(doc::SampleSize, 200);
  const Bytes stream = streamBytes(doc::SampleStream);
  ASSERT_EQ(stream.size(), 200u);
  // w(0) = -5000 = 0xEC78 and w(1) = -4900 = 0xECDC, each stored low byte first. The last word,
  // w(99), is 4900 = 0x1324.
  EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), (Bytes{0x78, 0xEC, 0xDC, 0xEC}));
  EXPECT_EQ(Bytes(stream.end() - 2, stream.end()), (Bytes{0x24, 0x13}));  // 4900
  EXPECT_EQ(stream, receivedWords());
  EXPECT_EQ(doc::SampleChannels, 1);
  EXPECT_EQ(doc::SampleRate, 48000u);
  EXPECT_EQ(doc::SampleBits, 16);
  // 48000 Hz × 1 channel × 2 bytes = 96000.
  EXPECT_EQ(doc::SampleByteRate, 96000u);
  EXPECT_FALSE(doc::StereoLinked);
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 200);
  EXPECT_EQ(doc::ViewEnd, 200);
  EXPECT_EQ(host.status_[1], "16 Bit / 48000 hz mono");
  // The title gains the modified mark but keeps the loaded file's name, since no rename was asked
  // for.
  EXPECT_EQ(host.caption_, "beat.wav* - Brackenloop");
  EXPECT_EQ(doc::CurrentFile, "/t/beat.wav");
  EXPECT_FALSE(transfer::ReceivedSample);

  EXPECT_EQ(doc::UndoState, editor::kUndoReplacedKeep);
  // The undo level holds the whole replaced sample, 4000 bytes from offset 0, together with its
  // rate, channels, link and points.
  EXPECT_EQ(doc::UndoSize, 4000);
  EXPECT_EQ(doc::UndoStart, 0);
  EXPECT_EQ(undoFileBytes(), beatFrames());
  EXPECT_EQ(doc::UndoRate, 44100u);
  EXPECT_EQ(doc::UndoChannels, 2);
  EXPECT_TRUE(doc::UndoStereoLinked);
  EXPECT_EQ(doc::UndoFoundCount, 3);
  // Points 1 to 3 are the three found points, and point 4 is the end marker at the old size, 4000.
  // Likewise, the new document's marker below sits at its own size, 200.
  EXPECT_EQ(doc::UndoPoints[1].Position, 1000u);
  EXPECT_EQ(doc::UndoPoints[2].Position, 2000u);
  EXPECT_EQ(doc::UndoPoints[3].Position, 3000u);
  EXPECT_EQ(doc::UndoPoints[4].Position, 4000u);
  EXPECT_TRUE(doc::UndoTitleClean) << "the undo brings back the clean title";
  EXPECT_EQ(host.lastEnabled("mnuUndo"), 1);

  // The window's steps of the replaced document, and a fresh analysis of it.
  for (const char* call : {"PopUp11Click()", "relayoutWorkArea()", "drawBarStrips()",
                           "Button21MouseUp()", "SetBusy()", "openPlayer()"})
    EXPECT_TRUE(host.recorded(call)) << call;
  // The replacement goes through without a close, which would have set this status.
  EXPECT_FALSE(host.recorded("setStatusText(1,No File Loaded)")) << "nothing was closed";
  // The fresh analysis puts the entry after the last found point at the end of the new 200-byte
  // sample.
  EXPECT_EQ(doc::FoundPoints[size_t(doc::FoundCount) + 1].Position, 200u);
  EXPECT_FALSE(doc::AnalysisPending);
  EXPECT_FALSE(doc::Busy);
}

TEST_F(ReceiveCommitDocument, ReceiveSampleNameRenamesOnlyWithAName) {
  struct Row {
    std::string samplerName;
    bool receiveName;
    std::string file, caption;
  };
  // Only a ticked box with a name that is still non-empty after cleaning renames the file. The new
  // name keeps the loaded file's folder.
  const Row rows[] = {
      {"LOOP", true, "/t/LOOP.wav", "LOOP.wav* - Brackenloop"},
      {"LOOP  ", true, "/t/LOOP.wav", "LOOP.wav* - Brackenloop"},
      {"A/B", true, "/t/A_B.wav", "A_B.wav* - Brackenloop"},
      {"", true, "/t/beat.wav", "beat.wav* - Brackenloop"},
      {"LOOP", false, "/t/beat.wav", "beat.wav* - Brackenloop"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.samplerName + (row.receiveName ? " ticked" : ""));
    loadBeat();
    fillBuffer(receivedWords());
    ASSERT_EQ(commit(1, 48000, 200), ReceiveOutcome::Committed);
    transfer::adoptReceivedSample({3, row.samplerName, row.receiveName});
    testing_support::settleLoadAndAnalysis();
    EXPECT_EQ(doc::CurrentFile, row.file);
    EXPECT_EQ(host.caption_, row.caption);
  }
}

TEST_F(ReceiveCommitDocument, AFailedOrRefusedReceiveChangesNothing) {
  struct Row {
    const char* what;
    uint8_t channels;
    uint32_t rate;
    int32_t length;
    size_t buffer;
    ReceiveOutcome outcome;
  };
  // A length of 0 is reported as Failed and every other row as Refused. The buffer is cut or
  // padded with 0x11 to the row's size, so length and buffer can disagree.
  const Row rows[] = {
      {"byte length 0", 1, 48000, 0, 200, ReceiveOutcome::Failed},
      {"three channels", 3, 48000, 600, 600, ReceiveOutcome::Refused},
      {"no channels", 0, 48000, 200, 200, ReceiveOutcome::Refused},
      {"rate 0", 1, 0, 200, 200, ReceiveOutcome::Refused},
      {"odd length", 1, 48000, 199, 199, ReceiveOutcome::Refused},
      {"half a stereo frame", 2, 48000, 202, 202, ReceiveOutcome::Refused},
      {"more than the buffer", 1, 48000, 200, 198, ReceiveOutcome::Refused},
      {"less than the buffer", 1, 48000, 198, 200, ReceiveOutcome::Refused},
      {"negative length", 1, 48000, -200, 200, ReceiveOutcome::Refused},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    loadBeat();
    earlierUndoLevel();
    Bytes buffer = receivedWords();
    buffer.resize(row.buffer, 0x11);
    fillBuffer(buffer);
    // Cleared before the snapshot, so any host call the commit makes shows up below.
    host.calls().clear();
    const DocumentImage before = DocumentImage::take(host);

    EXPECT_EQ(commit(row.channels, row.rate, row.length), row.outcome);
    EXPECT_TRUE(DocumentImage::take(host) == before);
    EXPECT_EQ(transfer::ReceiveBuffer.size(), 0);
    EXPECT_FALSE(transfer::ReceivedSample);
    EXPECT_FALSE(transfer::ReceivedNewDocument);
    // The message is streamed only when the check fails, so front() is reached only with a call in
    // the list.
    EXPECT_TRUE(host.calls().empty()) << host.calls().front();
  }
}

TEST_F(ReceiveCommitDocument, WithUndoOffNothingIsLeftToUndo) {
  loadBeat();
  earlierUndoLevel();
  // With undo off, the commit drops even the earlier level and disables Undo.
  doc::UndoEnabled = false;
  fillBuffer(receivedWords());
  ASSERT_EQ(commit(1, 48000, 200), ReceiveOutcome::Committed);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(host.lastEnabled("mnuUndo"), 0);
  EXPECT_EQ(doc::SampleSize, 200);
}

TEST_F(ReceiveCommitDocument, AnUndoCopyThatCannotBeWrittenKeepsTheDocument) {
  // Every write to /dev/full fails, so the undo copy cannot be made. The test skips where the
  // device is absent.
  const int full = ::open("/dev/full", O_RDWR);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  loadBeat();
  // The temporary file is deleted before its stream is replaced by the device's descriptor.
  doc::UndoStream->remove();
  doc::UndoStream.emplace(full, "/dev/full");
  fillBuffer(receivedWords());
  // The commit stops before touching the document: samples, size, rate and channels stay those of
  // the beat, while the buffer is still emptied.
  EXPECT_EQ(commit(1, 48000, 200), ReceiveOutcome::UndoCopyFailed);
  EXPECT_EQ(streamBytes(doc::SampleStream), beatFrames());
  EXPECT_EQ(doc::SampleSize, 4000);
  EXPECT_EQ(doc::SampleRate, 44100u);
  EXPECT_EQ(doc::SampleChannels, 2);
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_FALSE(transfer::ReceivedSample);
  EXPECT_EQ(transfer::ReceiveBuffer.size(), 0);
  // Closed only: the device stays where it is.
  doc::UndoStream->close();
  doc::UndoStream.reset();
}

TEST_F(ReceiveCommitDocument, TheRateIsRoundedOnlyWhenAsked) {
  struct Row {
    uint32_t rate;
    bool round;
    uint32_t taken;
  };
  const Row rows[] = {{44099, true, 44100}, {44099, false, 44099}, {44050, true, 44000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.rate) + (row.round ? " rounded" : ""));
    loadBeat();
    fillBuffer(beatFrames());
    // The stereo frames fill exactly 4000 bytes, so only the rounding flag decides the rate taken.
    // The byte rate follows at 4 bytes a frame.
    ASSERT_EQ(commit(2, row.rate, 4000, row.round), ReceiveOutcome::Committed);
    EXPECT_EQ(doc::SampleRate, row.taken);
    EXPECT_EQ(doc::SampleByteRate, row.taken * 4);
  }
}

TEST_F(ReceiveCommitDocument, ASampleReceivedWithNoFileBecomesANewDocument) {
  struct Row {
    int type;
    std::string samplerName;
    uint8_t channels;
    std::string file, status;
  };
  const Row rows[] = {
      {0, "LOOP", 2, "Untitled.wav", "16 Bit / 22050 hz stereo"},
      {3, "", 1, "Untitled.wav", "16 Bit / 22050 hz mono"},
      {3, "Beat 1/2  ", 2, "Beat 1_2.wav", "16 Bit / 22050 hz stereo"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    editor_testing::clearMouseDocument();
    doc::UndoState = 0;
    doc::FileReadOnly = true;  // left by the file closed before
    doc::AnalysisPending = false;
    doc::WaveDirty = false;
    host.calls().clear();
    // Starts from a bare window: plain title, no status, player closed, and bar and beat boxes at
    // values the adoption must reset to 1 and 0.
    host.caption_ = "Brackenloop";
    host.status_.clear();
    host.playerOpen_ = false;
    host.barsCaption_ = "4";
    host.beatsCaption_ = "2";
    const Bytes words = beatFrames();
    fillBuffer(words);

    // No sample is loaded, so the commit marks a new document and keeps no undo level.
    ASSERT_EQ(commit(row.channels, 22050, 4000), ReceiveOutcome::Committed);
    EXPECT_TRUE(transfer::ReceivedNewDocument);
    EXPECT_EQ(doc::UndoState, 0) << "no open sample to keep";
    // The adoption names the document from the sampler, marks it modified and queues analysis. The
    // undo fields take the received format.
    transfer::adoptReceivedSample({row.type, row.samplerName, true});

    EXPECT_EQ(streamBytes(doc::SampleStream), words) << "the reset kept the audio";
    EXPECT_EQ(doc::SampleSize, 4000);
    EXPECT_EQ(doc::PendingFileName, row.file);
    EXPECT_EQ(doc::CurrentFile, row.file);
    EXPECT_EQ(host.caption_, row.file + "* - Brackenloop");
    EXPECT_EQ(host.status_[1], row.status);
    EXPECT_TRUE(doc::FileLoaded);
    EXPECT_TRUE(doc::WaveDirty);
    EXPECT_TRUE(doc::AnalysisPending);
    EXPECT_EQ(doc::LeftLocator, 0);
    EXPECT_EQ(doc::RightLocator, 4000);
    EXPECT_EQ(doc::ViewEnd, 4000);
    EXPECT_EQ(host.barsCaption_, "1");
    EXPECT_EQ(host.beatsCaption_, "0");
    EXPECT_EQ(doc::StereoLinked, row.channels == 2);
    EXPECT_EQ(doc::UndoChannels, row.channels);
    EXPECT_EQ(doc::UndoRate, 22050u);
    EXPECT_EQ(host.lastEnabled("Saveitem"), 1) << "no file behind it to be read-only";
    EXPECT_TRUE(host.recorded("EnableCommands()"));
    EXPECT_TRUE(host.recorded("refreshFileMenu()"));
    EXPECT_EQ(host.count("openPlayer()"), 1);
    EXPECT_FALSE(host.recorded("setStatusText(1,No File Loaded)")) << "nothing was closed";
    EXPECT_FALSE(transfer::ReceivedNewDocument);
    EXPECT_FALSE(transfer::ReceivedSample);
    doc::AnalysisPending = false;
  }
}

// The sample arrives over an edited document that nothing has closed: no sample is
// loaded and no file is behind it (as a close that finds no file leaves it), but its
// undo level, Undo items and title still stand. The new document must not reach them.
TEST_F(ReceiveCommitDocument, ANewDocumentFromTheSamplerHasNothingToUndo) {
  loadBeat();
  earlierUndoLevel();
  host.setCommandEnabled("mnuUndo", true);
  host.setCommandEnabled("SpeedButton12", true);
  host.caption_ = "beat.wav* - Brackenloop";
  // The sample is gone and the path cleared, but the undo level, the enabled undo commands and the
  // modified title remain.
  doc::FileLoaded = false;
  doc::CurrentFile.clear();
  fillBuffer(beatFrames());
  ASSERT_EQ(commit(2, 44100, 4000), ReceiveOutcome::Committed);
  ASSERT_TRUE(transfer::ReceivedNewDocument);
  host.calls().clear();
  // Adopting the new document clears the undo level, disables both undo commands and restores the
  // plain Undo caption.
  transfer::adoptReceivedSample({0, "", true});
  EXPECT_EQ(doc::CurrentFile, "Untitled.wav");
  EXPECT_EQ(doc::UndoState, 0);
  EXPECT_EQ(doc::UndoSize, 0);
  EXPECT_EQ(host.lastEnabled("mnuUndo"), 0);
  EXPECT_EQ(host.lastEnabled("SpeedButton12"), 0);
  EXPECT_EQ(host.undoCaption(), "&Undo");
  doc::AnalysisPending = false;
}

TEST_F(ReceiveCommitDocument, ACloseAfterNoReceiveOnlyReopensThePlayer) {
  loadBeat();
  // Nothing was committed, so the adoption only reopens the player and repaints, and the title
  // gains no modified mark.
  transfer::adoptReceivedSample({3, "LOOP", true});
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"openPlayer()", "paintWaveform()"}));
  EXPECT_EQ(host.caption_, "beat.wav - Brackenloop");
  EXPECT_TRUE(doc::WaveDirty);

  // No sample loaded and none received: nothing to open.
  editor_testing::clearMouseDocument();
  host.calls().clear();
  host.playerOpen_ = false;
  // With nothing loaded and nothing received, an empty argument makes no host call at all.
  transfer::adoptReceivedSample({});
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(ReceiveCommitDocument, ASampleIsAdoptedOnce) {
  editor_testing::clearMouseDocument();
  fillBuffer(receivedWords());
  ASSERT_EQ(commit(1, 48000, 200), ReceiveOutcome::Committed);
  transfer::adoptReceivedSample({0, "", false});
  doc::AnalysisPending = false;
  host.calls().clear();
  host.caption_ = "Untitled.wav - Brackenloop";  // as after a save

  // The first adoption cleared the received flags, so this one finds nothing to take. It leaves
  // the saved title, the window and the analysis alone.
  transfer::adoptReceivedSample({0, "", false});
  EXPECT_EQ(host.caption_, "Untitled.wav - Brackenloop");
  EXPECT_FALSE(host.recorded("PopUp11Click()"));
  EXPECT_FALSE(doc::AnalysisPending);
}

}  // namespace
