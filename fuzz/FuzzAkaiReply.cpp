// An Akai sampler's replies on any bytes, as the Akai driver meets them. The input is a
// script: its first byte picks the exchange (send, receive, listing, send then key map),
// then records of a 16-bit big-endian length and that many bytes, each what the sampler
// offers next when it is asked how many bytes wait (system-exclusive or raw alike). The
// exchange must end in its one exit with MIDI mode off, a receive must leave the stream
// whole or empty, and the reply parsers must read only the bytes they were given.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "DriverScript.h"
#include "FuzzSupport.h"
#include "analysis/WaveSmoother.h"
#include "platform/Aspi.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "platform/MemoryStream.h"
#include "platform/Timers.h"
#include "transfer/AkaiCodec.h"
#include "transfer/AkaiS2000Driver.h"

using fuzzing::require;

namespace {

namespace aspi = platform::aspi;
namespace akai = transfer::akai;

// A simulated target that plays the script. Opcode 0x09 sets midiOn from cdb[2], 0x0D reports how
// many bytes of the current record wait, and 0x0E hands over up to the requested number of them.
class Script final : public aspi::SimTarget {
 public:
  std::deque<std::vector<uint8_t>> records;
  bool midiOn = false;

  aspi::TargetReply execute(const aspi::Command& command) override {
    // A command shorter than six bytes gets an empty reply.
    if (command.cdb.size() < 6) return {};
    // A 24-bit big-endian count taken from cdb[2..4]; for example, 00 01 00 gives 256.
    const uint32_t length = uint32_t(command.cdb[2]) << 16 | uint32_t(command.cdb[3]) << 8 | command.cdb[4];
    switch (command.cdb[0]) {
      case 0x09:
        midiOn = command.cdb[2] != 0;
        return {};
      case 0x0D: {
        // A new record is taken only when the current one is empty. After a record has been fully
        // read, the next query reports 0 once before the following record loads. Each record
        // therefore shows as its own reply: for [a,b], the counts go 2, then 0 after the read,
        // then the next record's size.
        if (current_.empty()) {
          if (drained_) {
            drained_ = false;
          } else if (!records.empty()) {
            current_ = std::move(records.front());
            records.pop_front();
          }
        }
        // Three bytes carry the count. Records come from 16-bit lengths, so at most 65,535 bytes,
        // well below the cap.
        const uint32_t n = uint32_t(std::min<size_t>(current_.size(), 0xFFFFFF));
        return {0, {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)}, {}};
      }
      case 0x0E: {
        // A request for more than waits gets only what is there; a read of 0 bytes leaves drained_
        // unchanged.
        const size_t n = std::min<size_t>(length, current_.size());
        std::vector<uint8_t> data(current_.begin(), current_.begin() + long(n));
        current_.erase(current_.begin(), current_.begin() + long(n));
        if (n > 0 && current_.empty()) drained_ = true;
        return {0, std::move(data), {}};
      }
      default:
        return {};
    }
  }

 private:
  std::vector<uint8_t> current_;
  bool drained_ = false;
};

// A listing sink that counts rows and requires five cells per row, with a name of kNameCodes
// characters in cell 1.
struct Rows final : transfer::SampleList {
  int rows = 0;
  int rowCount() const override { return rows; }
  void addRow(const std::vector<std::string>& cells) override {
    require(cells.size() == 5, "a listing row without its five cells");
    require(cells[1].size() == akai::kNameCodes, "a listed name not of 12 characters");
    ++rows;
  }
};

// The first three results are discarded, so only their reads of the record are exercised;
// handshake and header results must also fall within their ranges.
void checkParsers(const std::vector<uint8_t>& bytes) {
  (void)akai::parseFree(bytes);
  (void)akai::parseCount(bytes);
  (void)akai::parseRefused(bytes);
  if (const auto code = akai::parseHandshake(bytes))
    require(*code == akai::kHandshakeWait || *code == akai::kHandshakeGo, "a handshake of another code");
  if (const auto header = akai::parseSampleHeader(bytes)) {
    require(header->name.size() == akai::kNameCodes, "a header name not of 12 characters");
    require(header->rate > 0, "a header without a rate");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Sets up the main loop, the manual clock and the dialog answers once per process.
  fuzzing::quietDriverWorld();
  if (size < 1) return 0;
  Script sampler;
  // Each record passes through the parsers on its own bytes, then joins the queue in input order.
  for (std::vector<uint8_t>& record : fuzzing::lengthPrefixedRecords(data, size)) {
    checkParsers(record);
    sampler.records.push_back(std::move(record));
  }

  aspi::SimBus bus;
  bus.addAdapter("simhost0");
  // Target 2 on adapter 0, matching profile.TargetId below.
  bus.setTarget(0, 2, &sampler);
  const std::shared_ptr<aspi::Layer> layer = bus.openLayer();
  analysis::TWaveSmoother smoother;
  platform::MemoryStream stream;
  platform::MemoryStream source;
  // 3000 bytes, matching send.Length.
  source.assign(std::vector<uint8_t>(3000, 0x11));
  int ends = 0;
  {
    transfer::TAkaiS2000Driver driver;
    transfer::TSamplerProfile profile;
    profile.SamplerType = transfer::AkaiS2000;
    profile.TargetId = 2;
    driver.SetProfile(profile);
    driver.SetScsiSend(layer);
    driver.SetSmoother(&smoother);
    driver.SetStream(&stream);
    driver.SetAltStream(&source);

    transfer::SampleSend send;
    send.Name = "F";
    send.Length = 3000;
    send.Batch = true;
    send.RegionOnly = true;
    // Next and Failed both count an end, so success and failure each count once.
    send.Next = [&ends] { ++ends; };
    send.Failed = [&ends] { ++ends; };
    int expected = 1;
    // The low two bits pick the exchange. The receive takes the remaining bits as the sample
    // number, and the key map takes bit 0x10 as an argument.
    switch (data[0] % 4) {
      case 0:
        driver.SendSample(send);
        break;
      case 1:
        // Six bytes already in the stream, so a failed receive that leaves them behind is caught.
        stream.assign(std::vector<uint8_t>(6, 0x5A));
        driver.ReceiveSample(data[0] >> 2, [&](uint8_t channels, uint32_t rate, int32_t bytes) {
          ++ends;
          // A byte count of 0 is treated as the failed receive.
          if (bytes == 0) {
            require(channels == 0 && rate == 0, "a failed receive with a format");
            require(stream.size() == 0, "a failed receive left bytes in the stream");
          } else {
            require(channels == 1 && rate > 0, "a receive of another format");
            require(stream.size() == bytes && bytes % 2 == 0, "the stream is not the sample handed over");
          }
        });
        break;
      case 2: {
        static Rows rows;
        rows.rows = 0;
        driver.ListSamples([&ends] { ++ends; }, &rows);
        break;
      }
      default:
        driver.SendSample(send);
        // The bus is run idle so the send ends before the key map starts; the two exchanges end
        // twice in all.
        aspi::SimBus::runUntilIdle();
        driver.SendKeymap("B", "S", 60, 1, data[0] & 0x10, 2, 0, [&ends] { ++ends; });
        expected = 2;
        break;
    }
    // Every check below runs only after the bus has nothing left to do.
    bus.runUntilIdle();
    require(ends == expected, "the exchange did not end exactly once");
    require(driver.idle(), "the driver is still busy after the bus went quiet");
    require(!smoother.Busy, "the smoother is still held");
    require(!sampler.midiOn, "MIDI mode left on");
  }
  // Closed only after the driver is gone.
  layer->close();
  return 0;
}
