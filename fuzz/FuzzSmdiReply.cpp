// A sampler's SMDI replies on any bytes, as the SMDI driver meets them. The input is a
// script: its first byte picks the exchange (receive, send, listing, the A3000 key map's
// walk of the names), then records of a
// 16-bit big-endian length and that many bytes, each the reply to the next RECEIVE (cut
// to the RECEIVE's length, as the bus does). With bit 2 of the first byte set, the first
// record is instead the sense data of a CHECK CONDITION that the first RECEIVE meets, in
// whichever format its bytes give. The exchange must end in its one exit, a
// receive must hand over a stream only whole and leave it alone otherwise, a key map must
// reach the MIDI output whole or not at all, in clean system-exclusive blocks, and the
// reply parser must never claim bytes that did not arrive.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "DriverScript.h"
#include "FuzzSupport.h"
#include "platform/Aspi.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/Midi.h"
#include "platform/MidiBackend.h"
#include "platform/MidiLoopback.h"
#include "platform/Timers.h"
#include "support/SimSmdiRig.h"
#include "transfer/SMIDIDriver.h"
#include "transfer/ScsiSense.h"
#include "transfer/SmdiMessages.h"

using fuzzing::require;

namespace {

namespace aspi = platform::aspi;
namespace smdi = transfer::smdi;

class Script final : public aspi::SimTarget {
 public:
  std::deque<std::vector<uint8_t>> replies;
  std::optional<std::vector<uint8_t>> sense;  // for the first RECEIVE
  int commands = 0;
  aspi::TargetReply execute(const aspi::Command& command) override {
    ++commands;
    if (command.cdb.empty() || command.cdb[0] != smdi::kReceive) return {};
    if (sense) {
      aspi::TargetReply check{0x02, {}, std::move(*sense)};
      sense.reset();
      return check;
    }
    if (replies.empty()) return {};
    aspi::TargetReply reply{0, std::move(replies.front()), {}};
    replies.pop_front();
    return reply;
  }
};

struct Rows final : transfer::SampleList {
  int rows = 0;
  int rowCount() const override { return rows; }
  void addRow(const std::vector<std::string>& cells) override {
    require(cells.size() == 5, "a listing row without its five cells");
    ++rows;
  }
};

// What reached the MIDI output.
struct Blocks final : platform::midi::LoopbackPeer {
  int count = 0;
  void midiReceived(int, const std::vector<uint8_t>& block) override {
    require(platform::MidiOutput::isSysexBlock(block), "a key map block that is not clean system-exclusive");
    ++count;
  }
};

// The reader takes its fields from the bytes given and nowhere else.
void checkSense(const std::vector<uint8_t>& bytes) {
  const std::optional<transfer::SenseData> sense = transfer::readSense(bytes);
  if (!sense) return;
  require(sense->key < 16, "a sense key of more than four bits");
  const bool descriptor = (bytes[0] & 0x7F) >= 0x72;
  require(sense->key == (bytes[descriptor ? 1 : 2] & 0x0F), "a sense key from another byte");
  const size_t ascAt = descriptor ? 2 : 12;
  require(sense->asc == 0 || (ascAt < bytes.size() && sense->asc == bytes[ascAt]), "an ASC from another byte");
}

void checkParser(const std::vector<uint8_t>& bytes) {
  const auto reply = smdi::parseReply(bytes);
  if (!reply) return;
  require(reply->body.data() >= bytes.data() &&
              reply->body.data() + reply->body.size() <= bytes.data() + bytes.size(),
          "a reply body outside the bytes received");
  if (const auto header = smdi::parseSampleHeader(*reply))
    require(header->name.size() <= 255 && header->name.size() + 26 <= reply->body.size(),
            "a header name outside its body");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::quietDriverWorld();
  if (size < 1) return 0;
  Script sampler;
  const bool senseFirst = data[0] & 0x04;
  for (std::vector<uint8_t>& record : fuzzing::lengthPrefixedRecords(data, size)) {
    checkParser(record);
    checkSense(record);
    if (senseFirst && !sampler.sense)
      sampler.sense = std::move(record);
    else
      sampler.replies.push_back(std::move(record));
  }
  const bool keymap = data[0] % 4 == 3;
  testing_support::SimSmdiRig rig(sampler, keymap ? transfer::YamahaA3000 : uint8_t(1 + (data[0] >> 4) % 4));
  transfer::TSMIDIDriver& driver = rig.driver;
  platform::MemoryStream& stream = rig.stream;
  const std::vector<uint8_t> document(6, 0x5A);
  stream.assign(document);

  int ends = 0;
  switch (data[0] % 4) {
    case 0: {
      driver.ReceiveSample(7, [&](uint8_t channels, uint32_t, int32_t bytes) {
        ++ends;
        if (bytes == 0) {
          require(channels == 0, "a failed receive with channels");
          require(stream.size() == 6 && std::equal(document.begin(), document.end(), stream.data()),
                  "a failed receive changed the document");
        } else {
          require(channels == 1 || channels == 2, "a receive of neither mono nor stereo");
          require(stream.size() == bytes && bytes % (2 * channels) == 0,
                  "the stream is not the sample handed over");
        }
      });
      break;
    }
    case 1: {
      transfer::SampleSend send;
      send.Name = "F";
      send.Number = 5;
      send.Length = 6;
      send.Batch = true;
      send.Next = [&ends] { ++ends; };
      send.Failed = [&ends] { ++ends; };
      driver.SendSample(send);
      break;
    }
    case 2: {
      Rows rows;
      driver.ListSamples([&ends] { ++ends; }, &rows);
      aspi::SimBus::runUntilIdle();
      break;
    }
    default: {
      platform::midi::installBackend(&platform::midi::loopback());
      Blocks blocks;
      platform::midi::loopback().setPeer(&blocks);
      platform::MidiOutput out;
      driver.SetMidiPorts(nullptr, &out);
      driver.SetStatusPanel([&ends](const std::string& text) { ends += text == "Inactive"; });
      driver.SendKeymap("BANK", "LOOP", 60, 2, false, 2, 0, nullptr);
      aspi::SimBus::runUntilIdle();
      platform::midi::loopback().setPeer(nullptr);
      require(blocks.count == 9, "the key map did not reach the output whole");
      require(!out.isOpen(), "the output was left open");
      break;
    }
  }
  aspi::SimBus::runUntilIdle();
  require(ends == 1, "the exchange did not end exactly once");
  require(driver.idle(), "the driver is still busy after the bus went quiet");
  require(!rig.smoother.Busy, "the smoother is still held");
  return 0;
}
