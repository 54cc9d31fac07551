// The Sampler Transfer window end to end: the real SMDI driver on the simulated SCSI bus
// with a simulated SMDI sampler at target 2 of adapter 0, a stored type-1 profile, and a
// mono 44100 Hz document in which sample n holds n. What the sampler holds is compared
// with words computed from that rule.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "analysis/Sensitivity.h"
#include "editor/forms/LaterWindows.h"
#include "editor/forms/MainForm.h"
#include "export/KeymapSettings.h"
#include "export/SaveSettings.h"
#include "platform/Aspi.h"
#include "platform/Midi.h"
#include "platform/Registry.h"
#include "support/OutsideTools.h"
#include "support/RecordingHelp.h"
#include "support/ScriptedDialogs.h"
#include "transfer/RecordingSampler.h"
#include "transfer/TransferWindowFixture.h"
#include "transfer/SmdiFixture.h"
#include "transfer/StoredProfile.h"
#include "support/ScriptedSaveDialogs.h"
#include "support/Tools.h"
#include "support/Settle.h"
#include "support/SimSmdiSampler.h"
#include "support/WaveFixtures.h"
#include "transfer/ProfileSelection.h"
#include "transfer/ProfileStore.h"
#include "transfer/SamplerProfile.h"
#include "transfer/TransferState.h"
#include "transfer/forms/backscsi.h"

namespace {

namespace aspi = platform::aspi;
using testing_support::dialogs;
using testing_support::SimSmdiSampler;

// Big-endian words of samples first .. first + count − 1 of the document (sample n = n).
std::vector<uint8_t> wordsFrom(int first, int count) {
  // Each value n becomes a big-endian 16-bit word, high byte first: uint16_t(n) >> 8 gives the
  // high byte and uint8_t(n) keeps the low one. For example, n = 200 gives 00 C8 and n = 299 gives
  // 01 2B. The result holds 2 × count bytes.
  std::vector<uint8_t> words;
  for (int n = first; n < first + count; ++n) {
    words.push_back(uint8_t(uint16_t(n) >> 8));
    words.push_back(uint8_t(n));
  }
  return words;
}

// The keymap settings as they stand, without a window.
class FixedKeymap final : public exporting::KeymapSettings {
 public:
  explicit FixedKeymap(exporting::KeymapSnapshot settings) : snapshot(std::move(settings)) {}
  // Every call adds one to shows, so a test can check that the keymap dialog never came up. The
  // answer it returns is built from the snapshot: true, its smooth flag, its level narrowed to a
  // byte, and the snapshot itself.
  exporting::KeymapAnswer showModal(int, bool) override {
    ++shows;
    return {true, snapshot.smooth, uint8_t(snapshot.level), snapshot};
  }
  exporting::KeymapSnapshot current() const override { return snapshot; }
  exporting::KeymapSnapshot snapshot;
  int shows = 0;
};

// midicsv's note lines of a file: time, event, channel, note, velocity.
std::vector<std::string> noteLines(const std::string& midiFile) {
  // Runs the external midicsv tool on the file and takes its text output. The E-mu test skips
  // itself when the tool cannot be found.
  const testing_support::ToolRun run = testing_support::runTool("midicsv", {midiFile});
  std::vector<std::string> notes;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // "Note_o" matches both Note_on_c and Note_off_c lines, so header, tempo and end lines are
    // dropped.
    if (line.find("Note_o") == std::string::npos) continue;
    // Cuts everything up to the first comma and the space after it, which removes the track
    // number. For example, "2, 640, Note_off_c, 0, 48, 96" becomes "640, Note_off_c, 0, 48, 96".
    notes.push_back(line.substr(line.find(',') + 2));  // past the track number
  }
  return notes;
}

class TransferWindow : public testing_support::TransferWindowFixture {
 protected:
  // The sampler goes on target 2 of adapter 0 in the constructor, so it is already on the
  // simulated bus when the fixture's SetUp runs.
  TransferWindow() { bus.setTarget(0, 2, &sampler); }
  void SetUp() override {
    TransferWindowFixture::SetUp();
    // An 80-byte packet length makes every test sample cross several data packets. The abort tests
    // depend on this to stop a transfer partway through.
    sampler.packetLength = 80;
    // Type 1, adapter 0, target 2, SCSI on, offset 10.
    storeProfile({0, 0, 0, 2, 1, 1, 0, 1, 0, 1, 0, 0, 10, 0, 0, 0});
    // 2000 bytes of mono 16-bit audio is 1000 samples, numbered 0 to 999.
    setDocument(2000);
  }

  // The fixture's document: sample n holds n.
  static void setDocument(int64_t bytes) {
    // The default step of 1 makes word n hold n. The tests below expect sample names to begin with
    // "Kick" when this file is loaded.
    setMonoDocument(bytes, fixtures::scratchPath("Kick.Loop.wav"));
  }

  // Runs the bus and the event loop until the exchange has ended: the driver idle, Busy
  // clear, no send thread.
  bool runToEnd(const std::function<void()>& meanwhile = {}) {
    // qWaitFor keeps polling while it processes events. Each poll moves the simulated bus on by
    // one step and then runs the caller's hook. It returns false if the end is not reached within
    // 20000 ms, and the callers ASSERT on that result.
    return QTest::qWaitFor([&] {
      aspi::SimBus::step();
      if (meanwhile) meanwhile();
      // All three end conditions must hold in the same poll before the exchange counts as
      // finished.
      return main->SMIDIT.idle() && !doc::Busy && !window()->sending();
    }, 20000);
  }

  SimSmdiSampler sampler;
};

TEST_F(TransferWindow, SendRegionPutsOneSampleAtPositionPlusOffset) {
  // The locators are byte positions. 400 to 600 in this mono 16-bit document covers samples 200 to
  // 299, which is 100 words.
  doc::LeftLocator = 400;
  doc::RightLocator = 600;
  openWindow();
  EXPECT_EQ(window()->ComboBox1->currentText(), "SMDI");
  EXPECT_EQ(window()->Button2->text(), "List Samples");
  // With the profile's offset of 10, position 5 puts the sample at number 15 on the sampler.
  window()->Edit1->setValue(5);
  std::vector<std::string> whileRunning;
  // Queues the OK answer for the single "Transfer complete!" box, so the box does not block the
  // test.
  dialogs().answer(platform::BoxButton::Ok);
  window()->Button4Click();
  // The hook records the enabled controls only once, on the first poll where the window reports
  // that it is sending.
  ASSERT_TRUE(runToEnd([&] {
    if (window()->sending() && whileRunning.empty()) whileRunning = transferControlsEnabled();
  }));
  // While the send runs, Button7 is the only control left enabled.
  EXPECT_EQ(whileRunning, std::vector<std::string>{"Button7"});

  ASSERT_EQ(sampler.samples().size(), 1u);
  ASSERT_EQ(sampler.samples().count(15), 1u);
  const SimSmdiSampler::Sample& got = sampler.samples().at(15);
  EXPECT_EQ(got.name, "Kick");
  EXPECT_EQ(got.channels, 1);
  // The period is in nanoseconds: 1e9 / 44100 ≈ 22675.7, which rounds to 22676.
  EXPECT_EQ(got.period, 22676u);
  EXPECT_EQ(got.words, 100u);
  // Bytes 400 to 599 of the document are samples 200 to 299, sent as big-endian words.
  EXPECT_EQ(got.data, wordsFrom(200, 100));  // 00 C8 00 C9 … 01 2B
  // The loop end is the last word, words − 1 = 99.
  EXPECT_EQ(got.loopEnd, 99u);
  EXPECT_TRUE(sampler.violations().empty());

  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Transfer complete!"});
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Information);
  EXPECT_EQ(main->StatusPanel(1)->text(), "Inactive");
  EXPECT_FALSE(doc::Busy);
  // After the exchange, the controls are back to the idle set for a loaded sample.
  EXPECT_EQ(transferControlsEnabled(), kIdleControls);
}

TEST_F(TransferWindow, SendAllInLoopSendsEverySegmentAsANumberedSample) {
  // The same send runs twice, once with smoothing in the keymap settings and once without.
  for (const bool smooth : {true, false}) {
    SCOPED_TRACE(smooth ? "smoothing 30" : "no smoothing");
    dialogs().reset();
    // Each pass gets its own sampler so the samples from the two passes do not mix.
    SimSmdiSampler fresh;
    fresh.packetLength = 80;
    bus.setTarget(0, 2, &fresh);
    // With the locators at 0 and 600, points at 200 and 400 split the range into three 200-byte
    // segments.
    setPoints({200, 400});
    doc::LeftLocator = 0;
    doc::RightLocator = 600;
    exporting::KeymapSnapshot settings;
    settings.smooth = smooth;
    FixedKeymap keymap(settings);
    // The window reads its smoothing from the installed settings. They are removed again before
    // keymap goes out of scope at the end of the pass.
    exporting::installKeymapSettings(&keymap);
    openWindow();
    // Position 0 plus offset 10 gives sample numbers 10, 11 and 12.
    window()->Edit1->setValue(0);
    dialogs().answer(platform::BoxButton::Ok);
    window()->Button5Click();
    ASSERT_TRUE(runToEnd());
    exporting::installKeymapSettings(nullptr);

    // 200 bytes a segment; smoothing 30 % adds 60 bytes of fade.
    const uint32_t words = smooth ? 130 : 100;
    ASSERT_EQ(fresh.samples().size(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(fresh.samples().count(10 + k), 1u);
      const SimSmdiSampler::Sample& got = fresh.samples().at(10 + k);
      // Segments are named after the file with a number starting at 1 (Kick1 to Kick3).
      EXPECT_EQ(got.name, "Kick" + std::to_string(k + 1));
      EXPECT_EQ(got.words, words);
      EXPECT_EQ(got.loopEnd, words - 1);
      ASSERT_EQ(got.data.size(), 2 * words);
      if (smooth) {
        // Words 1..88 (counted from 1) are the segment's samples; word 89 repeats word 88.
        const std::vector<uint8_t> head(got.data.begin(), got.data.begin() + 2 * 88);
        // Segment k begins at byte 200k, which is sample 100k, so its first words are 100k, 100k +
        // 1, and so on.
        EXPECT_EQ(head, wordsFrom(int(100 * k), 88));
        // Index 88 (word 89) has the same two bytes as index 87 (word 88).
        EXPECT_EQ(got.data[2 * 88], got.data[2 * 87]);
        EXPECT_EQ(got.data[2 * 88 + 1], got.data[2 * 87 + 1]);
      } else {
        EXPECT_EQ(got.data, wordsFrom(int(100 * k), 100));
      }
    }
    EXPECT_TRUE(fresh.violations().empty());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Transfer complete!"});
    // The send must leave SkipKeymapDialog at 0.
    EXPECT_EQ(exporting::SkipKeymapDialog, 0);
    window()->hide();
    // fresh is destroyed when the pass ends, so the bus target is set back to the fixture's
    // sampler first.
    bus.setTarget(0, 2, &sampler);
  }
}

// The sample numbers of the sample headers (message 0121h) the sampler was sent.
std::vector<uint32_t> headersSent(const SimSmdiSampler& sampler) {
  std::vector<uint32_t> numbers;
  // Keeps only messages with 01 21 at bytes 4 and 5. Bytes 11 to 13 are read as a 24-bit
  // big-endian number; for example, 00 00 0A gives 10.
  for (const std::vector<uint8_t>& m : sampler.messages())
    if (m.size() >= 14 && m[4] == 0x01 && m[5] == 0x21)
      numbers.push_back(uint32_t(m[11]) << 16 | uint32_t(m[12]) << 8 | m[13]);
  return numbers;
}

// Data packets (message 0110h) the sampler was sent.
int packetsSent(const SimSmdiSampler& sampler) {
  int packets = 0;
  // The comparison yields a bool, which adds 1 for each 01 10 message.
  for (const std::vector<uint8_t>& m : sampler.messages())
    packets += m.size() >= 6 && m[4] == 0x01 && m[5] == 0x10;
  return packets;
}

TEST_F(TransferWindow, EscAbortsTheWalkAndTheWindowStaysOpen) {
  setPoints({200, 400});
  doc::LeftLocator = 0;
  doc::RightLocator = 600;
  // Sample 0 needs four packets of 80 bytes; the sampler holds after the second (packet 1).
  sampler.waitAfterPacket = 1;
  // The large busy count (1 << 20) keeps the sampler held until Esc ends the walk.
  sampler.busyCommands = 1 << 20;
  openWindow();
  dialogs().answer(platform::BoxButton::Ok);
  window()->Button5Click();
  // Steps the bus until at least two data packets have arrived, so Esc falls in the middle of
  // sample 0.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    aspi::SimBus::step();
    return packetsSent(sampler) >= 2;
  }, 20000));
  ASSERT_TRUE(window()->sending());
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key to the window at once, while the send thread is still running.
  QCoreApplication::sendEvent(window(), &esc);
  EXPECT_TRUE(window()->isVisible());
  // Between Esc and the driver's end, every transfer control and Abort dump is disabled.
  EXPECT_TRUE(transferControlsEnabled().empty());  // everything waits for the driver's end
  ASSERT_TRUE(runToEnd());

  EXPECT_TRUE(window()->isVisible());
  EXPECT_TRUE(sampler.samples().empty());  // no complete sample 0
  // Only the header for sample 10 went out, so the walk stopped inside the first segment.
  EXPECT_EQ(headersSent(sampler), std::vector<uint32_t>{10});
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Transfer aborted!"});
  EXPECT_EQ(main->StatusPanel(1)->text(), "Inactive");
  EXPECT_FALSE(doc::Busy);
  EXPECT_EQ(transferControlsEnabled(), kIdleControls);
}

// An E-mu sampler takes each segment's keys in its header; no key map follows, and the
// template is saved without showing the keymap settings.
TEST_F(TransferWindow, AnEmuSendCarriesKeysAndSavesTheTemplate) {
  // The template check needs midicsv, so the test is skipped when it is missing.
  if (!testing_support::findTool("midicsv")) GTEST_SKIP() << "midicsv is not installed";
  // This profile differs from the fixture's in byte 9, which holds 4 here, and in byte 12, which
  // holds 0. With offset 0, the samples are numbered 0, 1 and 2.
  storeProfile({0, 0, 0, 2, 1, 1, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0});
  setPoints({200, 400});
  doc::LeftLocator = 0;
  doc::RightLocator = 600;
  main->setBarsCaption("1");
  main->setBeatsCaption("0");
  // Bars 1 and beats 0 are set, and the tempo is recomputed before the window opens.
  main->UpdateTempo();
  exporting::KeymapSnapshot settings;
  settings.interval = 2;
  FixedKeymap keymap(settings);
  exporting::installKeymapSettings(&keymap);
  const std::string midiFile = fixtures::scratchPath("out.mid");
  // The old file is removed so that noteLines can only read what this run writes.
  std::filesystem::remove(midiFile);
  // The next save dialog answers with this path. The test later checks that exactly one save
  // dialog was shown.
  testing_support::saveDialogs().answerPath(midiFile);
  openWindow();
  window()->CheckBox3->setChecked(true);
  // Auto map (CheckBox2) must be enabled for this profile's type before the test can tick it.
  ASSERT_TRUE(window()->CheckBox2->isEnabled());
  window()->CheckBox2->setChecked(true);
  dialogs().answer(platform::BoxButton::Ok);
  window()->Button5Click();
  ASSERT_TRUE(runToEnd());
  // The template is written on a worker thread, so the test also waits for doc::WorkerThread to
  // clear.
  ASSERT_TRUE(QTest::qWaitFor([] { return !doc::WorkerThread; }, 20000));  // the template
  exporting::installKeymapSettings(nullptr);

  const struct {
    uint32_t number;
    const char* name;
    uint8_t root, low, high;
  } expected[] = {{0, "Kick001", 48, 47, 49}, {1, "Kick002", 51, 50, 52}, {2, "Kick003", 54, 53, 55}};
  ASSERT_EQ(sampler.samples().size(), 3u);
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_EQ(sampler.samples().count(e.number), 1u);
    const std::vector<uint8_t>& header = sampler.samples().at(e.number).header;
    EXPECT_EQ(sampler.samples().at(e.number).name, e.name);
    ASSERT_GE(header.size(), 39u);
    // Header bytes 6 and 7, read big-endian, must be 1.
    EXPECT_EQ(header[6] << 8 | header[7], 1);  // the E-mu form, with keys
    // Header bytes 36, 37 and 38 hold the root, low and high keys.
    EXPECT_EQ((std::vector<int>{header[36], header[37], header[38]}),
              (std::vector<int>{e.root, e.low, e.high}));
  }
  EXPECT_TRUE(sampler.violations().empty());
  // The template is saved without the keymap dialog being shown.
  EXPECT_EQ(keymap.shows, 0);
  ASSERT_EQ(testing_support::saveDialogs().shown().size(), 1u);
  // One note per sample on channel 0 at velocity 96, each lasting 640 ticks and starting where the
  // previous one ends.
  EXPECT_EQ(noteLines(midiFile),
            (std::vector<std::string>{"0, Note_on_c, 0, 48, 96", "640, Note_off_c, 0, 48, 96",
                                      "640, Note_on_c, 0, 51, 96", "1280, Note_off_c, 0, 51, 96",
                                      "1280, Note_on_c, 0, 54, 96", "1920, Note_off_c, 0, 54, 96"}));
  EXPECT_EQ(exporting::SkipKeymapDialog, 0);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Transfer complete!"});
}

// Less than one frame between the locators: a warning, and nothing reaches the sampler.
TEST_F(TransferWindow, NothingBetweenTheLocatorsSendsNothing) {
  const struct {
    const char* name;
    uint16_t channels;
    int64_t left, right;
  } cases[] = {{"mono, locators together", 1, 400, 400}, {"stereo, half a frame", 2, 400, 402}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().reset();
    doc::SampleChannels = c.channels;
    doc::StereoLinked = c.channels == 2;
    doc::LeftLocator = c.left;
    doc::RightLocator = c.right;
    openWindow();
    dialogs().answer(platform::BoxButton::Ok);
    // Two answers are queued, one for each button's warning.
    dialogs().answer(platform::BoxButton::Ok);
    window()->Button4Click();
    window()->Button5Click();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Nothing to send: the range is empty.",
                                                    "Nothing to send: the range is empty."}));
    EXPECT_FALSE(doc::Busy);
    // The bus carried no message at all, not even an identify.
    EXPECT_TRUE(sampler.messages().empty());
    window()->hide();
  }
}

// Edit opens the profile manager on the profile the window shows, and its OK hands the
// manager's profile back: the window's driver and offset are then that profile's, edits
// included. A is SMDI with offset 10, B Akai with offset 20, stored in that order.
TEST_F(TransferWindow, TheProfileManagerFromEditWorksOnTheProfileShown) {
  // The fixture's "SMDI" value is deleted so that A and B are the only stored profiles, in that
  // order.
  platform::Registry().open(platform::RegistryRoot::LocalMachine, transfer::kSamplersKey, true)
      ->deleteValue("SMDI");
  testing_support::storeSamplerProfile("A", {0, 0, 0, 2, 1, 1, 0, 1, 0, 1, 0, 0, 10, 0, 0, 0});
  testing_support::storeSamplerProfile("B", {0, 0, 0, 2, 1, 1, 0, 1, 0, 5, 0, 0, 20, 0, 0, 0});
  Tpreform& manager = *later.preform;
  struct Row {
    const char* what;
    std::function<void()> inManager;
    const char* shown;
    uint8_t type;
    int32_t offset;
    transfer::TSamplerClass* driver;
    // The rows share stored state: the first row stores B with offset 30, so the second row opens
    // B at 30.
    int bOffset;  // B's offset as the manager opens
  };
  // The rows run in order, and the second depends on what the first stored.
  const std::vector<Row> rows{
      {"B edited and stored",
       [&] {
         manager.UpDown2->setValue(30);
         manager.storeProfile("B");
       },
       "B", transfer::AkaiS2000, 30, &main->AkaiSTwoDrv, 20},
      {"A chosen in the manager",
       [&] {
         manager.ComboBox1->setCurrentIndex(0);
         manager.ComboBox1Change();
       },
       "A", transfer::GenericScsiSmdi, 10, &main->SMIDIT, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    openWindow();
    ASSERT_EQ(window()->ComboBox1->count(), 2);
    // Index 1 is B, the Akai profile, chosen before Edit is clicked.
    window()->ComboBox1->setCurrentIndex(1);
    window()->ComboBox1Change();
    ASSERT_EQ(transfer::CurrentProfile.SamplerType, transfer::AkaiS2000);
    std::string opened;
    uint8_t openedType = 0xFF;
    int openedOffset = 0;
    // The zero-delay timer fires once the event loop runs while the manager is open. It records
    // what the manager shows, applies the row's change and then clicks the manager's Button3.
    QTimer::singleShot(0, [&] {
      opened = manager.ComboBox1->currentText().toStdString();
      openedType = transfer::CurrentProfile.SamplerType;
      openedOffset = manager.UpDown2->value();
      row.inManager();
      manager.Button3->click();
    });
    window()->Button9Click();
    EXPECT_EQ(opened, "B");
    EXPECT_EQ(openedType, transfer::AkaiS2000);
    EXPECT_EQ(openedOffset, row.bOffset);
    EXPECT_FALSE(manager.isVisible());
    EXPECT_EQ(window()->ComboBox1->currentText().toStdString(), row.shown);
    EXPECT_EQ(transfer::CurrentProfile.SamplerType, row.type);
    EXPECT_EQ(transfer::CurrentProfile.SampleOffset, row.offset);
    EXPECT_EQ(transfer::ActiveDriver, row.driver);
    // The active driver must be a StoringDriver holding a copy of the chosen profile, including
    // any edited offset.
    const auto* driver = dynamic_cast<const transfer::StoringDriver*>(row.driver);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->profile().SamplerType, row.type);
    EXPECT_EQ(driver->profile().SampleOffset, row.offset);
    // Auto map is enabled exactly for types at or above YamahaA3000.
    EXPECT_EQ(window()->CheckBox2->isEnabled(), row.type >= transfer::YamahaA3000);
    window()->hide();
  }
}

// The window with a recording driver in place of the SMDI one for the profile's type.
class TransferWindowFaults : public TransferWindow {
 protected:
  void useProfile(uint8_t type, uint8_t adapter = 0) {
    // The type goes in byte 9 and the adapter in byte 2. Offset byte 12 is 0, so the position is
    // the sample number.
    storeProfile({0, 0, adapter, 2, 1, 1, 0, 1, 1, type, 0, 0, 0, 0, 0, 0});
    // The recording driver is put in the type's slot, so the window's calls reach it and are
    // logged in driver.calls.
    transfer::SamplerDrivers[type] = &driver;
  }
  testing_support::RecordingSampler driver;
};

// Whatever a driver call throws, the window shows what went wrong, aborts, and comes back
// idle with "Transfer aborted!", never "Transfer complete!".
TEST_F(TransferWindowFaults, ADriverCallThatThrowsEndsTheExchangeAborted) {
  using Throw = testing_support::RecordingSampler::Throw;
  // Every case must leave the controls in this idle set.
  const std::vector<std::string>& idle = kIdleControls;
  const struct {
    const char* name;
    uint8_t type;
    void (TSMDIForm::*button)();
    const char* throwIn;
    Throw throwing;
    std::vector<std::string> boxes;
  } cases[] = {
      {"Identify of Send region", 1, &TSMDIForm::Button4Click, "Identify", Throw::Error,
       {"Error communicating with sampler", "Transfer aborted!"}},
      {"a MIDI device that cannot open", 1, &TSMDIForm::Button6Click, "Identify", Throw::MidiOpen,
       {"Error opening midi devices!", "Transfer aborted!"}},
      {"SendSample during the walk", 1, &TSMDIForm::Button5Click, "SendSample", Throw::Error,
       {"Error communicating with sampler", "Transfer aborted!"}},
      {"SendKeymap after the walk", 2, &TSMDIForm::Button5Click, "SendKeymap", Throw::Error,
       {"Error communicating with sampler", "Transfer aborted!"}},
      {"ReceiveSample of a request", 1, &TSMDIForm::Button6Click, "ReceiveSample", Throw::Error,
       {"Error communicating with sampler", "Transfer aborted!"}},
      {"nothing throws", 2, &TSMDIForm::Button5Click, "", Throw::Nothing, {"Transfer complete!"}},
  };
  // The left locator keeps setMonoDocument's 0, so three 200-byte segments fall between 0 and 600.
  setPoints({200, 400});
  doc::RightLocator = 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().reset();
    // The log is cleared on every pass, so the check after the loop sees only the last case's
    // calls.
    driver.calls.clear();
    driver.throwIn = c.throwIn;
    driver.throwing = c.throwing;
    useProfile(c.type);
    // One OK answer is queued for each box the case expects.
    for (size_t i = 0; i < c.boxes.size(); ++i) dialogs().answer(platform::BoxButton::Ok);
    openWindow();
    window()->CheckBox2->setChecked(true);
    (window()->*c.button)();
    // The boxes can appear before the driver finishes, so the test waits for them first and then
    // for the exchange to end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().boxes().size() == c.boxes.size(); }, 20000));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(boxTexts(), c.boxes);
    // An empty throwIn means nothing throws, so the first box is the Information "Transfer
    // complete!".
    EXPECT_EQ(dialogs().boxes()[0].request.icon, c.throwIn[0] ? platform::BoxIcon::Error
                                                              : platform::BoxIcon::Information);
    // Abort reaches the driver exactly once when a call threw, and never on a clean run.
    EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "Abort"), c.throwIn[0] ? 1 : 0);
    EXPECT_FALSE(doc::Busy);
    // The abort flag must be clear again, or the next exchange would start out aborted.
    EXPECT_FALSE(transfer::TransferAborted);
    EXPECT_EQ(transferControlsEnabled(), idle);
    // The document size stays at 2000, so no failed receive touched the document.
    EXPECT_EQ(doc::SampleSize, 2000);
    window()->hide();
  }
  // The last row's walk: three numbered samples without keys (type 2), then the key map.
  EXPECT_EQ(driver.calls, (std::vector<std::string>{
                              "ClearAbort", "Identify", "SendSample Kick001 keys 0/0/0",
                              "SendSample Kick002 keys 0/0/0", "SendSample Kick003 keys 0/0/0",
                              "SendKeymap Kick 3 from 0"}));
}

// A profile whose devices are gone, or no profile at all: the box, and nothing starts.
TEST_F(TransferWindowFaults, NoProfileOrMissingDevicesStartNothing) {
  // Adapter 3 of a bus with one: the selection warns, and so does every button.
  useProfile(1, 3);
  // Adapter 3 does not exist on a bus with one adapter, so opening the window already raises one
  // warning, answered here.
  dialogs().answer(platform::BoxButton::Ok);
  openWindow();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{std::string(transfer::kSelectionOutOfRange)});
  dialogs().reset();
  // One answer is queued for each of the three buttons below.
  for (int i = 0; i < 3; ++i) dialogs().answer(platform::BoxButton::Ok);
  window()->Button4Click();
  window()->Button5Click();
  window()->Button6Click();
  EXPECT_EQ(boxTexts(), std::vector<std::string>(3, std::string(transfer::kSelectionOutOfRange)));
  EXPECT_TRUE(driver.calls.empty());
  window()->hide();

  // The samplers key is opened with the third argument true, then its "SMDI" value is deleted,
  // leaving no stored profile.
  const auto key = platform::Registry().open(platform::RegistryRoot::LocalMachine,
                                             transfer::kSamplersKey, true);
  ASSERT_TRUE(key && key->deleteValue("SMDI"));
  dialogs().reset();
  dialogs().answer(platform::BoxButton::Ok);
  openWindow();
  // With no profiles stored, the list shows a single placeholder entry.
  EXPECT_EQ(window()->ComboBox1->currentText(), "No Presets Stored");
  window()->Button4Click();
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{"No presets found - use the preset manager to add a preset."});
  EXPECT_TRUE(driver.calls.empty());
}

// More segments than keys above the base note: Cancel sends nothing; OK sends them
// without keys and without a key map.
TEST_F(TransferWindowFaults, TooManySamplesForTheKeysAsksFirst) {
  setPoints({200, 400});
  doc::RightLocator = 600;
  exporting::KeymapSnapshot settings;
  // Three segments with interval 4 above base note 120 make the window ask before sending.
  settings.octave = 10;  // base note 120
  settings.interval = 4;
  FixedKeymap keymap(settings);
  exporting::installKeymapSettings(&keymap);
  for (const bool proceed : {false, true}) {
    SCOPED_TRACE(proceed ? "OK" : "Cancel");
    dialogs().reset();
    driver.calls.clear();
    useProfile(4);
    // This answers the "exceed available notes" question. When it is OK, the next answer is for
    // "Transfer complete!".
    dialogs().answer(proceed ? platform::BoxButton::Ok : platform::BoxButton::Cancel);
    if (proceed) dialogs().answer(platform::BoxButton::Ok);
    openWindow();
    window()->CheckBox2->setChecked(true);
    window()->Button5Click();
    const size_t boxes = proceed ? 2 : 1;  // then "Transfer complete!"
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs().boxes().size() == boxes; }, 20000));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(dialogs().boxes()[0].request.text,
              "Samples exceed available notes - mapping is not possible.\r\n\r\nProceed without mapping?");
    EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Warning);
    // Cancel stops after Identify. OK sends every segment with keys 0/0/0 and no SendKeymap.
    const std::vector<std::string> sent =
        proceed ? std::vector<std::string>{"ClearAbort", "Identify", "SendSample Kick001 keys 0/0/0",
                                           "SendSample Kick002 keys 0/0/0",
                                           "SendSample Kick003 keys 0/0/0"}
                : std::vector<std::string>{"ClearAbort", "Identify"};
    EXPECT_EQ(driver.calls, sent);
    EXPECT_FALSE(doc::Busy);
    window()->hide();
  }
  exporting::installKeymapSettings(nullptr);
}

// The profile decides the receive button, Auto map and, until the MIDI driver is there,
// whether type 0 can transfer at all; the channel list shows for stereo edited apart.
TEST_F(TransferWindowFaults, TheControlsFollowTheProfileAndTheSample) {
  const struct {
    uint8_t type;
    bool stereoApart;
    const char* receiveCaption;
    bool transfers, autoMap, channelList;
  } cases[] = {
      {0, false, "Wait For Send", true, false, false},
      {1, false, "List Samples", true, false, false},
      {2, true, "List Samples", true, true, true},
      {5, false, "List Samples", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    useProfile(c.type);
    // With stereo and StereoLinked false, the channels are edited apart. FirstChannel = 2 should
    // make the channel list show "R".
    doc::SampleChannels = c.stereoApart ? 2 : 1;
    doc::StereoLinked = false;
    doc::FirstChannel = 2;
    openWindow();
    EXPECT_EQ(window()->Button2->text().toStdString(), c.receiveCaption);
    // For each profile, the two send buttons and the two receive buttons must all share one
    // enabled state.
    for (QPushButton* b : {window()->Button4, window()->Button5, window()->Button2, window()->Button6})
      EXPECT_EQ(b->isEnabled(), c.transfers) << b->objectName().toStdString();
    EXPECT_EQ(window()->CheckBox2->isEnabled(), c.autoMap);
    EXPECT_EQ(window()->ComboBox3->isVisible(), c.channelList);
    if (c.channelList) {
      EXPECT_EQ(window()->ComboBox3->currentText(), "R");
    }
    EXPECT_EQ(main->StatusPanel(1)->text(), "Inactive");
    window()->hide();
  }
}

// The window's keys: Esc never closes it, a close is refused while Busy, F1 and Help
// show their topics.
TEST_F(TransferWindowFaults, EscCloseAndHelp) {
  openWindow();
  // Esc must leave the window open.
  QTest::keyClick(window(), Qt::Key_Escape);
  EXPECT_TRUE(window()->isVisible());
  // While Busy, close() is refused and returns false.
  doc::Busy = true;
  EXPECT_FALSE(window()->close());
  EXPECT_TRUE(window()->isVisible());
  // Busy is cleared again so that the final close() can succeed.
  doc::Busy = false;
  testing_support::RecordingHelp help;
  window()->findChild<QAction*>("HelpKey")->trigger();
  window()->Button10->click();
  // The F1 action and the Help button show topics 38 and 36, in that order.
  EXPECT_EQ(help.topics, (std::vector<int>{38, 36}));
  EXPECT_TRUE(window()->close());
}

// The receive's document: stereo 44100 Hz, 4000 bytes, frame n = (n, −n − 1), three
// points, as if "/t/beat.wav" had been loaded.
class ReceiveWindow : public TransferWindow {
 protected:
  void SetUp() override {
    TransferWindow::SetUp();
    // The same profile without an offset: Position is the sample's number.
    storeProfile({0, 0, 0, 2, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0});
    prepare();
  }

  // Every pass rebuilds the same stereo document and sampler contents, so an earlier receive
  // cannot carry over.
  void prepare() {
    dialogs().reset();
    setDocument(4000);
    doc::SampleStream.clear();
    // Frames are little-endian left then right. For example, n = 1 gives 01 00 FE FF (left 1,
    // right −2).
    for (int16_t n = 0; n < 1000; ++n) {
      const int16_t right = int16_t(-n - 1);
      const uint8_t frame[4] = {uint8_t(n), uint8_t(uint16_t(n) >> 8), uint8_t(right),
                                uint8_t(uint16_t(right) >> 8)};
      doc::SampleStream.writeAt(4 * n, frame, 4);
    }
    doc::SampleSize = 4000;
    doc::SampleChannels = 2;
    // 44100 frames × 4 bytes = 176400 bytes a second.
    doc::SampleByteRate = 176400;
    doc::StereoLinked = true;
    doc::LastChannel = 2;
    doc::CurrentFile = fixtures::scratchPath("beat.wav");
    setPoints({1000, 2000, 3000});
    doc::RightLocator = 4000;
    main->setWindowTitle("beat.wav - Brackenloop");
    // Sample 7 "LOOP": mono, period 20833 ns (48000 Hz), words 100i − 5000.
    std::vector<uint8_t> words;
    for (int i = 0; i < 100; ++i) {
      // Sample 7's words rise from −5000 by 100 each; for example, i = 0 gives EC 78 in big-endian
      // order.
      const uint16_t w = uint16_t(int16_t(100 * i - 5000));
      words.push_back(uint8_t(w >> 8));
      words.push_back(uint8_t(w));
    }
    SimSmdiSampler::Sample loop = SimSmdiSampler::sample("LOOP", words);
    // 1e9 / 48000 ≈ 20833.3 ns, which rounds to 20833.
    loop.period = 20833;
    sampler.store(7, loop);
  }

  // What a failed receive must leave exactly as it was.
  struct DocumentState {
    std::vector<uint8_t> stream;
    int64_t size;
    uint16_t channels;
    uint32_t rate;
    int32_t points;
    std::string title;
    int undoState;
    // The defaulted == compares every field, so any change to the stream, size, format, point
    // count, title or undo state fails the check.
    bool operator==(const DocumentState&) const = default;
  };
  DocumentState documentState() const {
    DocumentState state;
    // The whole stream is copied, not just the first SampleSize bytes.
    state.stream.resize(size_t(doc::SampleStream.size()));
    doc::SampleStream.readAt(0, state.stream.data(), doc::SampleStream.size());
    state.size = doc::SampleSize;
    state.channels = doc::SampleChannels;
    state.rate = doc::SampleRate;
    state.points = doc::SegmentCount;
    state.title = main->windowTitle().toStdString();
    state.undoState = doc::UndoState;
    return state;
  }

  void request(int position) {
    openWindow();
    window()->Edit1->setValue(position);
    // Sets the position and then clicks receive, so only the sample number varies between tests.
    window()->Button6Click();
  }
};

TEST_F(ReceiveWindow, ARequestedSampleReplacesTheOpenDocument) {
  for (const bool receiveName : {false, true}) {
    SCOPED_TRACE(receiveName ? "Receive sample name" : "name kept");
    // The document and sampler are rebuilt so the second pass receives into the same stereo file
    // as the first.
    prepare();
    window()->CheckBoxReceiveName->setChecked(receiveName);
    request(7);
    ASSERT_TRUE(runToEnd());
    testing_support::settleLoadAndAnalysis();
    // A successful receive closes the window with Accepted and shows no box.
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(window()->result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs().boxes().empty());

    // 100 words of 2 bytes each make 200 bytes.
    EXPECT_EQ(doc::SampleSize, 200);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 100; ++i) {
      const uint16_t w = uint16_t(int16_t(100 * i - 5000));
      // The document stores words little-endian. For example, −5000 = EC78h gives 78 EC, and −4900
      // = ECDCh gives DC EC.
      expected.push_back(uint8_t(w));
      expected.push_back(uint8_t(w >> 8));
    }
    std::vector<uint8_t> stream(200);
    doc::SampleStream.readAt(0, stream.data(), 200);
    EXPECT_EQ(stream, expected);  // 78 EC DC EC …
    EXPECT_EQ(doc::SampleChannels, 1);
    EXPECT_EQ(doc::SampleRate, 48000u);
    // 48000 frames × 2 bytes of mono = 96000 bytes a second.
    EXPECT_EQ(doc::SampleByteRate, 96000u);
    EXPECT_FALSE(doc::StereoLinked);
    EXPECT_EQ(doc::LeftLocator, 0);
    EXPECT_EQ(doc::RightLocator, 200);
    EXPECT_EQ(main->StatusPanel(1)->text(), "16 Bit / 48000 hz mono");
    // The asterisk marks the document as changed. The sample's own name replaces the file name
    // only when "Receive sample name" is ticked.
    EXPECT_EQ(main->windowTitle().toStdString(),
              receiveName ? "LOOP.wav* - Brackenloop" : "beat.wav* - Brackenloop");
    EXPECT_EQ(doc::UndoState, 11);
    // The undo fields keep the replaced document: 44100 Hz, stereo, 4000 bytes.
    EXPECT_EQ(doc::UndoRate, 44100u);
    EXPECT_EQ(doc::UndoChannels, 2);
    EXPECT_EQ(doc::UndoSize, 4000);
  }
}

// What arrived is saved with Save As; soxi, sox and python3's wave read it back.
TEST_F(ReceiveWindow, AReceivedSampleSavesAsAWaveOutsideToolsRead) {
  // soxMissing returns why sox cannot run; an empty string means the tools are there.
  if (const std::string why = testing_support::soxMissing(); !why.empty()) GTEST_SKIP() << why;
  request(7);
  ASSERT_TRUE(runToEnd());
  testing_support::settleLoadAndAnalysis();
  const std::string got = fixtures::scratchPath("got.wav");
  std::filesystem::remove(got);
  testing_support::saveDialogs().answerPath(got);
  main->SaveAsitemClick();
  // Save As writes on a worker thread, so the test waits for both the worker and Busy to clear.
  ASSERT_TRUE(QTest::qWaitFor([] { return !doc::WorkerThread && !doc::Busy; }, 20000));

  std::string words;  // the sampler's words, little-endian
  for (int i = 0; i < 100; ++i) {
    const uint16_t w = uint16_t(int16_t(100 * i - 5000));
    words.push_back(char(uint8_t(w)));
    words.push_back(char(uint8_t(w >> 8)));
  }
  const auto info = testing_support::soxInfo({got});
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->at(0).rate, 48000);
  EXPECT_EQ(info->at(0).channels, 1);
  EXPECT_EQ(info->at(0).bits, 16);
  EXPECT_EQ(info->at(0).samples, 100);
  // The raw samples read back by sox must be the sampler's words, byte for byte.
  EXPECT_EQ(testing_support::soxSamples({got}).at(0).value_or(""), words);
  const testing_support::PythonWaveResult python = testing_support::pythonWaveInfo({got});
  // If python3 or its wave module cannot run, the test is skipped after the sox checks have
  // already passed.
  if (!python.skipReason.empty()) GTEST_SKIP() << python.skipReason;
  ASSERT_TRUE(python.error.empty()) << python.error;
  EXPECT_EQ(python.files.at(0).framerate, 48000);
  EXPECT_EQ(python.files.at(0).nframes, 100);
  EXPECT_EQ(python.files.at(0).frames, words);
}

TEST_F(ReceiveWindow, AFailedOrAbortedRequestLeavesTheDocumentAsItWas) {
  const struct {
    const char* name;
    int position;
    bool abortAfterFirstPacket;
    std::vector<std::string> boxes;
  } cases[] = {
      {"no sample 9", 9, false, {"Error communicating with sampler\r\n\r\nSample out of range?"}},
      // The user's abort: the driver says nothing, the window neither.
      {"aborted after the first packet", 7, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prepare();
    // At 40 bytes a packet, the 200-byte sample arrives in five packets.
    sampler.packetLength = 40;
    if (c.abortAfterFirstPacket) {
      // waitAfterPacket = 0 holds the sampler after its first packet, while the large busy count
      // keeps it held.
      sampler.waitAfterPacket = 0;
      sampler.busyCommands = 1 << 20;
    }
    const DocumentState before = documentState();
    for (size_t i = 0; i < c.boxes.size(); ++i) dialogs().answer(platform::BoxButton::Ok);
    request(c.position);
    if (c.abortAfterFirstPacket) {
      ASSERT_TRUE(QTest::qWaitFor([&] {
        aspi::SimBus::step();
        // Esc is sent only once the receive is under way: Busy is set, Button7 is enabled, and at
        // least four messages have gone out.
        return doc::Busy && window()->Button7->isEnabled() && sampler.messages().size() >= 4;
      }, 20000));
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(window(), &esc);
    }
    ASSERT_TRUE(runToEnd());
    // A failed or aborted receive leaves the window open.
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(boxTexts(), c.boxes);
    EXPECT_FALSE(doc::Busy);
    EXPECT_EQ(documentState(), before);
    // The receive buffer is emptied whether the request failed or was aborted.
    EXPECT_EQ(transfer::ReceiveBuffer.size(), 0);
    EXPECT_EQ(transferControlsEnabled(), kIdleControls);
  }
}

}  // namespace
