// The Akai driver's sample operations against the simulated sampler: a send with its
// header, data and percentages; the refusals before and during a send; a receive at the
// sample's own rate; the program and keygroups of a key map; and the listing.

#include <gtest/gtest.h>

#include "transfer/AkaiFixture.h"
#include "transfer/WaitingThread.h"

namespace {

using namespace testing_support;
using platform::BoxButton;
using Kind = SimAkaiSampler::FaultKind;

using AkaiSampleTransfer = AkaiFixture;


// Finds the nth recorded message whose byte 3 is the function. nth counts down only on a match,
// since && stops before the decrement otherwise, so nth 1 is the second such message.
const std::vector<uint8_t>* messageOf(const SimAkaiSampler& sampler, uint8_t function, size_t nth = 0) {
  for (const auto& m : sampler.messages())
    if (m.size() > 3 && m[3] == function && nth-- == 0) return &m;
  return nullptr;
}

TEST_F(AkaiSampleTransfer, SendsHeaderAndDataAfterTheLastSample) {
  struct Row {
    uint32_t rate;
    const char* byte1;
    const char* rateNibbles;
  };
  for (const Row& row : {Row{44100, "01 00", "04 04 0C 0A"}, Row{22050, "00 00", "02 02 06 05"}}) {
    SCOPED_TRACE(row.rate);
    // Each row starts from a fresh sampler with three samples, so the new sample goes in as number
    // 3 after them, not at the Number 77 the send names.
    sampler = SimAkaiSampler();
    sampler.freeWords = 10000;
    for (const char* name : {"ONE", "TWO", "THREE"}) sampler.addSample(name, rampBytes(20));
    layer->submitted.clear();
    status.clear();
    ends.clear();
    transfer::SampleSend send = batchSend(rampBytes(2500));
    send.Rate = row.rate;
    driver.SendSample(send);
    run();
    // The trace runs: a 6-byte request with a 20-byte reply, then the sample list request and a
    // 44-byte reply. Next comes the 392-byte header as 200- and 192-byte pieces and a 6-byte
    // handshake read. Last, the 2500 data bytes go as raw sends of 0x400, 0x400 and 0x1C4.
    EXPECT_EQ(trace(), (std::vector<std::string>{
                           "09 00 01 01 00 00/11", "0C 00 00 00 06 00/11", "0D 00 00 00 00 00/09",
                           "0E 00 00 00 14 00/09", "0D 00 00 00 00 00/09", "0C 00 00 00 06 00/11",
                           "0D 00 00 00 00 00/09", "0E 00 00 00 2C 00/09", "0D 00 00 00 00 00/09",
                           "0C 00 00 00 C8 00/11", "0C 00 00 00 C0 00/11", "0D 00 00 00 00 00/09",
                           "0E 00 00 00 06 00/09", "0D 00 00 00 00 00/09", "0C 00 00 04 00 80/11",
                           "0C 00 00 04 00 80/11", "0C 00 00 01 C4 80/11", "09 00 00 00 00 00/11"}));
    EXPECT_EQ(layer->submitted[5].dataOut, hexBytes("F0 47 00 04 48 F7"));
    const auto& piece1 = layer->submitted[9].dataOut;
    EXPECT_EQ(slice(piece1, 0, 13), hexBytes("F0 47 00 0B 48 03 00 03 00") + hexBytes(row.byte1) +
                                        hexBytes("0C 03"));
    EXPECT_EQ(slice(layer->submitted[10].dataOut, 83, 4), hexBytes(row.rateNibbles));
    // One status per raw block: 1024 of 2500 bytes is 40.96%, 2048 is 81.92%.
    EXPECT_EQ(status, (std::vector<std::string>{"Sending # 40.96%", "Sending # 81.92%", "Sending # 100.00%"}));
    EXPECT_EQ(ends, std::vector<std::string>{"next"});
    ASSERT_EQ(sampler.samples().size(), 4u);
    const auto& stored = sampler.samples()[3];
    EXPECT_EQ(stored.data, rampBytes(2500));
    // 2500 bytes of 16-bit data are 1250 words.
    EXPECT_EQ(stored.words, 1250u);
    EXPECT_EQ(stored.rate, row.rate);
    EXPECT_EQ(stored.rootKey, 60);
    EXPECT_EQ(SimAkaiSampler::text(stored.codes), "KICK 1      ");
    EXPECT_FALSE(sampler.midiMode());
  }
}

TEST_F(AkaiSampleTransfer, RefusalsEndTheSendByTheRule) {
  struct Row {
    const char* what;
    std::function<void(transfer::SampleSend&)> arrange;
    const char* box;  // nullptr: none
    const char* end;
    bool traffic;
    bool stored;
  };
  // Linked stereo, a rate above 65535 and an empty range stop before any data request. Memory and
  // handshake refusals come after the first requests. A send needs strictly more free words than
  // its own: 1250 free is refused for 1250 words, while 1251 passes.
  const std::vector<Row> rows{
      {"linked stereo",
       [](transfer::SampleSend& s) {
         s.Channels = 2;
         s.Linked = true;
         s.OutChannels = 2;
       },
       transfer::kAkaiStereo, "failed", false, false},
      {"exactly the free memory", [this](transfer::SampleSend&) { sampler.freeWords = 1250; }, transfer::kAkaiMemory,
       "failed", true, false},
      {"one word more free", [this](transfer::SampleSend&) { sampler.freeWords = 1251; }, nullptr, "next", true,
       true},
      {"no handshake", [this](transfer::SampleSend&) { sampler.noHandshake = true; }, transfer::kAkaiHeaderRefused,
       "failed", true, false},
      {"wait twice", [this](transfer::SampleSend&) { sampler.waitHandshakes = 2; }, nullptr, "next", true, true},
      {"rate above 16 bits", [](transfer::SampleSend& s) { s.Rate = 96000; }, transfer::kAkaiRateUnsupported,
       "failed", false, false},
      {"empty range", [](transfer::SampleSend& s) { s.Length = 0; }, transfer::kNothingToSend, "failed", false,
       false},
      {"unlinked stereo sends one channel", [this](transfer::SampleSend& s) {
         s.Channels = 2;
         alt.assign(rampBytes(5000));
       },
       nullptr, "next", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    sampler = SimAkaiSampler();
    dialogs().reset();
    layer->submitted.clear();
    ends.clear();
    transfer::SampleSend send = batchSend(rampBytes(2500));
    row.arrange(send);
    // An OK is queued before the send so the expected box can close.
    if (row.box) dialogs().answer(BoxButton::Ok);
    driver.SendSample(send);
    run();
    EXPECT_EQ(boxTexts(), row.box ? std::vector<std::string>{row.box} : std::vector<std::string>{});
    EXPECT_EQ(ends, std::vector<std::string>{row.end});
    // The driver counts as aborted exactly when a box was shown.
    EXPECT_EQ(driver.IsAborted(), row.box != nullptr);
    EXPECT_EQ(sampler.samples().size(), row.stored ? 1u : 0u);
    EXPECT_FALSE(sampler.midiMode());
    if (!row.traffic) {
      // Nothing but MIDI mode off, and that only once a send is under way.
      const bool off = std::string(row.what) == "linked stereo";
      EXPECT_EQ(trace(), off ? std::vector<std::string>{"09 00 00 00 00 00/10"} : std::vector<std::string>{});
    } else if (!row.stored) {
      EXPECT_EQ(trace().back(), "09 00 00 00 00 00/10");
      EXPECT_EQ(rawSends(), 0);
    }
  }
  // The left channel of 5000 interleaved bytes: words 0, 2, 4, ...
  const std::vector<uint8_t> ramp = rampBytes(5000);
  std::vector<uint8_t> left;
  // Each interleaved frame is four bytes with the left word first, so the loop takes bytes i and
  // i+1 every four.
  for (size_t i = 0; i < ramp.size(); i += 4) left.insert(left.end(), {ramp[i], ramp[i + 1]});
  EXPECT_EQ(sampler.samples().at(0).data, left);
}

// Without batch mode the Next and Failed callbacks stay silent. Instead the waiting thread is
// woken once per send, after a success and after the linked stereo refusal alike.
TEST_F(AkaiSampleTransfer, OutsideBatchTheSendThreadIsResumedOnce) {
  WaitingThread thread;
  thread.start();
  ASSERT_TRUE(serveFor([&] { return thread.isSuspended(); }));
  driver.SetBatchThread(&thread);
  stream.assign(rampBytes(3000));
  transfer::SampleSend send = batchSend(rampBytes(3000));
  send.Batch = false;
  send.RegionOnly = false;
  send.Index = 2;
  driver.SendSample(send);
  run();
  ASSERT_TRUE(serveFor([&] { return thread.wakes == 1 && thread.isSuspended(); }));
  // With an index the status names it: 1024 of 3000 bytes is 34.13%.
  EXPECT_EQ(status.front(), "Sending # 2: 34.13%");
  EXPECT_EQ(sampler.samples().at(0).data, rampBytes(3000));

  send.Channels = 2;
  send.Linked = true;
  dialogs().answer(BoxButton::Ok);
  driver.SendSample(send);
  run();
  ASSERT_TRUE(serveFor([&] { return thread.wakes == 2 && thread.isSuspended(); }));
  EXPECT_TRUE(driver.IsAborted());
  EXPECT_TRUE(ends.empty());
  // The thread is told to end before it is woken, then waited for.
  thread.terminate();
  thread.resume();
  thread.waitFor();
}

// Fills numbers 0 to 300. Number 300 is 2C 02 in 7-bit bytes, and sample 44 (0x2C) has another
// rate and length. A request that kept only the low byte would therefore fetch BASS 1 instead of
// KICK 1.
void holdReceiveSamples(SimAkaiSampler& sampler) {
  for (int i = 0; i <= 300; ++i) {
    if (i == 44)
      sampler.addSample("BASS 1", rampBytes(200), 44100);
    else if (i == 300)
      sampler.addSample("KICK 1", rampBytes(1200), 22050);
    else
      sampler.addSample("S" + std::to_string(i), {0, 0});
  }
}

TEST_F(AkaiSampleTransfer, ReceivesTheWholeNumberAtTheSamplesOwnRate) {
  holdReceiveSamples(sampler);
  Received got;
  driver.ReceiveSample(300, got.proc());
  run();
  // The header request for 300 gets a 392-byte (0x188) reply. Then comes the data request, and the
  // 1200 bytes are read raw as 0x400 and 0xB0. The callback reports the sample's own 22050 Hz.
  EXPECT_EQ(trace(), (std::vector<std::string>{
                         "09 00 01 01 00 00/11", "0C 00 00 00 08 00/11", "0D 00 00 00 00 00/09",
                         "0E 00 00 01 88 00/09", "0D 00 00 00 00 00/09", "0C 00 00 00 12 00/11",
                         "0D 00 00 00 00 80/09", "0E 00 00 04 00 80/09", "0E 00 00 00 B0 80/09",
                         "09 00 00 00 00 00/10"}));
  EXPECT_EQ(layer->submitted[1].dataOut, hexBytes("F0 47 00 0A 48 2C 02 F7"));
  EXPECT_EQ(layer->submitted[5].dataOut, hexBytes("F0 47 00 0C 48 2C 02 00 00 00 00 58 04 00 00 01 00 F7"));
  // 1024 of 1200 bytes is 85.33%, after which the panel shows Inactive.
  EXPECT_EQ(status, (std::vector<std::string>{"Receiving: 0.00%", "Receiving: 85.33%", "Inactive"}));
  EXPECT_EQ(got.calls, 1);
  EXPECT_EQ(got.args, (std::vector<int64_t>{1, 22050, 1200}));
  std::string name;
  driver.GetSampleName(name);
  EXPECT_EQ(name, "KICK 1");
  EXPECT_EQ(std::vector<uint8_t>(stream.data(), stream.data() + stream.size()), rampBytes(1200));

  // Failures leave the stream empty and report nothing received.
  struct Row {
    const char* what;
    int number;
    std::vector<SimAkaiSampler::Fault> faults;
  };
  // Counting 0E reads from one, the header reply is the first, so 3 faults the second raw read and
  // 2 the first. Number 301 is the empty sample added after the 301 held ones, and 400 does not
  // exist.
  for (const Row& row : {Row{"busy second raw read", 300, {{0x0E, 3, Kind::Busy}}},
                         Row{"short raw read", 300, {{0x0E, 2, Kind::ShortRead}}},
                         Row{"empty sample", 301, {}}, Row{"no such sample", 400, {}}}) {
    SCOPED_TRACE(row.what);
    sampler = SimAkaiSampler();
    holdReceiveSamples(sampler);
    sampler.addSample("EMPTY", {});
    sampler.faults = row.faults;
    dialogs().reset();
    dialogs().answer(BoxButton::Ok);
    got = {};
    // The stream starts with ten bytes, so a size of 0 afterwards shows the failure cleared it.
    stream.assign(std::vector<uint8_t>(10, 0x5A));
    const int64_t start = platform::timers().now();
    driver.ReceiveSample(row.number, got.proc());
    run();
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.args, (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(stream.size(), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kSamplerCommunicationError});
    EXPECT_FALSE(sampler.midiMode());
    // A sample it does not have is never answered: the wait gives up.
    if (row.number == 400) {
      EXPECT_GE(platform::timers().now() - start, transfer::AkaiTransport::kSilenceLimitMs);
    }
  }
}

TEST_F(AkaiSampleTransfer, KeyMapWritesOneProgramWithAKeygroupPerSample) {
  // Two programs exist, so the new program comes third. LOOP001 to LOOP003 take keys 60, 63 and 66
  // with ranges 59..61, 62..64 and 65..67, and the program spans 59..67.
  sampler.addProgram("P1");
  sampler.addProgram("P2");
  for (const char* name : {"LOOP001", "LOOP002", "LOOP003"}) sampler.addSample(name, rampBytes(20));
  WaitingThread thread;
  thread.start();
  ASSERT_TRUE(serveFor([&] { return thread.isSuspended(); }));
  driver.SetBatchThread(&thread);
  driver.SendKeymap("LOOPS", "LOOP", 60, 2, false, 3, 0, nullptr);
  run();
  ASSERT_TRUE(serveFor([&] { return thread.wakes == 1 && thread.isSuspended(); }));
  const auto* program = messageOf(sampler, 0x07);
  ASSERT_TRUE(program);
  EXPECT_EQ(slice(*program, 0, 23),
            hexBytes("F0 47 00 07 48 02 00 01 00 00 00 00 00 06 01 09 01 09 01 0A 01 0D 01"));
  EXPECT_EQ(slice(*program, 45, 4), hexBytes("0B 03 03 04"));  // 59..67
  EXPECT_EQ(slice(*program, 200, 192), hexBytes("00 00 00 00 05 00 08 00 0E 00") + zeros(181) + hexBytes("F7"));
  const std::vector<const char*> keys{"0B 03 0D 03", "0E 03 00 04", "01 04 03 04"};
  for (size_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const auto* group = messageOf(sampler, 0x09, k - 1);
    ASSERT_TRUE(group);
    // Byte 7 carries the keygroup's number, 1 to 3, and its low and high keys follow as nibbles,
    // e.g. 59 and 61 as 0B 03 0D 03.
    EXPECT_EQ(slice(*group, 0, 18), hexBytes("F0 47 00 09 48 7F 01 0" + std::to_string(k) + " 02 00 00 00 00 00") +
                                        hexBytes(keys[k - 1]));
  }
  const std::vector<std::string> all = trace();
  // A 193-byte (0xC1) send goes out once per keygroup, so three appear.
  EXPECT_EQ(std::count(all.begin(), all.end(), "0C 00 00 00 C1 00/11"), 3);
  EXPECT_EQ(all.back(), "09 00 00 00 00 00/10");
  ASSERT_EQ(sampler.programs().size(), 3u);
  EXPECT_EQ(sampler.programs()[2].lowKey, 59);
  EXPECT_EQ(sampler.programs()[2].highKey, 67);
  EXPECT_EQ(sampler.programs()[2].keygroups.size(), 3u);
  EXPECT_EQ(sampler.programProblems(), std::vector<std::string>{});
  thread.terminate();
  thread.resume();
  thread.waitFor();
}

TEST_F(AkaiSampleTransfer, KeyMapRefusalsAndBatchNames) {
  // A batch send first: the key maps after it end through their callback.
  driver.SendSample(batchSend(rampBytes(20)));
  run();
  ASSERT_EQ(ends, std::vector<std::string>{"next"});
  const std::vector<std::string> names{"KICK 1", "SNARE", "HAT"};
  driver.SetNameSource(&names);
  int done = 0;
  // With a name source the keygroups take its three names and its count, not the prefix or the 99
  // given. White mode puts them at 36, 38 and 40.
  driver.SendKeymap("BATCH", "ignored", 36, 0, true, 99, 0, [&done] { ++done; });
  run();
  EXPECT_EQ(done, 1);
  ASSERT_EQ(sampler.programs().size(), 1u);
  const auto& groups = sampler.programs()[0].keygroups;
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(SimAkaiSampler::text(groups[0].codes), "KICK 1      ");
  EXPECT_EQ(SimAkaiSampler::text(groups[2].codes), "HAT         ");
  EXPECT_EQ(groups[2].lowKey, 40);  // white keys: 36, 38, 40
  EXPECT_EQ(sampler.programs()[0].highKey, 40);
  driver.SetNameSource(nullptr);

  struct Row {
    const char* what;
    uint8_t base, interval;
    int count;
    std::function<void()> arrange;
    const char* box;
    bool traffic;
  };
  // 100 keygroups, and keys 120, 126 and 132, exceed the notes and are refused before any traffic.
  // A count of 0 ends with no box and no traffic. Refusals by the sampler come after traffic and
  // end with MIDI mode off.
  const std::vector<Row> rows{
      {"100 keygroups", 0, 0, 100, [] {}, transfer::kSamplesExceedNotes, false},
      {"a key above 127", 120, 5, 3, [] {}, transfer::kSamplesExceedNotes, false},
      {"nothing to map", 60, 0, 0, [] {}, nullptr, false},
      {"program refused", 60, 0, 2, [this] { sampler.refuseProgram = 1; }, transfer::kAkaiProgramRefused, true},
      {"keygroup refused", 60, 0, 2, [this] {
         sampler.refuseProgram = -1;
         sampler.refuseKeygroup = 2;
       }, transfer::kAkaiKeygroupRefused, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    dialogs().reset();
    layer->submitted.clear();
    done = 0;
    row.arrange();
    if (row.box) dialogs().answer(BoxButton::Ok);
    driver.SendKeymap("B", "S", row.base, row.interval, false, row.count, 0, nullptr);
    run();
    EXPECT_EQ(done, 1);  // a nil Done keeps the last
    EXPECT_EQ(boxTexts(), row.box ? std::vector<std::string>{row.box} : std::vector<std::string>{});
    EXPECT_EQ(trace().empty(), !row.traffic);
    if (row.traffic) {
      EXPECT_EQ(trace().back(), "09 00 00 00 00 00/10");
    }
    EXPECT_FALSE(sampler.midiMode());
  }
}

TEST_F(AkaiSampleTransfer, ListingRowsAndAnEmptySampler) {
  // Sizes print in bytes or kb. 10000 bytes prints as 9kb because 10000/1024 is 9.77, cut down.
  sampler.addSample("A", rampBytes(800));
  sampler.addSample("B", rampBytes(10000));
  sampler.addSample("C", rampBytes(2));
  // Codes 29 and 7F lie past the table, so the third name reads C, two spaces, A.
  sampler.setCodes(2, {0x0D, 0x29, 0x7F, 0x0B, 10, 10, 10, 10, 10, 10, 10, 10});
  AkaiRows list;
  int done = 0;
  driver.ListSamples([&done] { ++done; }, &list);
  run();
  EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"0", "A           ", "800 bytes", "16", "mono"},
                                                              {"1", "B           ", "9kb", "16", "mono"},
                                                              {"2", "C  A        ", "2 bytes", "16", "mono"}}));
  EXPECT_EQ(trace().back(), "09 00 00 00 00 00/10");
  // One header request per listed sample.
  EXPECT_EQ(sampler.headerRequests(), 3);
  EXPECT_EQ(done, 1);

  // An empty sampler gets no header requests and a box, and the done count still rises because the
  // earlier callback is kept when nullptr is passed.
  sampler = SimAkaiSampler();
  AkaiRows none;
  layer->submitted.clear();
  dialogs().answer(BoxButton::Ok);
  driver.ListSamples(nullptr, &none);
  run();
  EXPECT_EQ(sampler.headerRequests(), 0);
  EXPECT_EQ(trace().back(), "09 00 00 00 00 00/10");
  EXPECT_EQ(boxTexts(), std::vector<std::string>{transfer::kNoSamplesAvailable});
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(none.rows.empty());
}

}  // namespace
