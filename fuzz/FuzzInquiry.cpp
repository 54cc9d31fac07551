// A target's INQUIRY reply on any bytes, as the profile manager's scan meets it: the
// reply (at most 96 bytes, shorter ones as short transfers) comes back from a simulated
// target through the scan, which must list exactly the entry the reply's own bytes give,
// with the rest of the buffer blank, whatever came before.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Aspi.h"
#include "platform/MainLoop.h"
#include "platform/Timers.h"
#include "transfer/ScsiScan.h"

using fuzzing::require;

namespace {

namespace aspi = platform::aspi;

class Reply final : public aspi::SimTarget {
 public:
  std::vector<uint8_t> bytes;
  aspi::TargetReply execute(const aspi::Command&) override { return {0, bytes, {}}; }
};

struct List final : transfer::ScanList {
  std::vector<std::pair<std::string, int>> entries;
  void clear() override { entries.clear(); }
  void add(const std::string& text, int number) override { entries.emplace_back(text, number); }
  void removeAt(int position) override { entries.erase(entries.begin() + position); }
  void select(int) override {}
  int count() const override { return int(entries.size()); }
  int numberAt(int position) const override { return entries[size_t(position)].second; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    platform::mainloop::install([] {});
    platform::timers().useManualClock();
    return true;
  }();
  (void)ready;
  // Target 0 answers with a full buffer of 0xFF first, so stale bytes would show.
  Reply stale;
  stale.bytes.assign(transfer::kInquiryBytes, 0xFF);
  Reply fuzzed;
  fuzzed.bytes.assign(data, data + std::min(size, transfer::kInquiryBytes + 8));
  aspi::SimBus bus;
  bus.addAdapter("fuzzhost");
  bus.setTarget(0, 0, &stale);
  bus.setTarget(0, 1, &fuzzed);
  const std::shared_ptr<aspi::Layer> layer = bus.openLayer();
  List list;
  transfer::TargetScan scan(list, [] { return 1; });
  scan.start(layer, 0);
  aspi::SimBus::runUntilIdle();
  layer->close();
  require(!scan.running() && list.count() == 8, "the scan did not list eight targets");

  std::array<uint8_t, transfer::kInquiryBytes> expected{};
  std::copy_n(fuzzed.bytes.begin(), std::min(fuzzed.bytes.size(), expected.size()), expected.begin());
  const std::string entry = transfer::inquiryEntry(1, expected);
  require(list.entries[1].first == entry, "the scan's entry is not the reply's own");
  require(entry.rfind("ID:1 ", 0) == 0, "an entry without its ID");
  require(entry.size() <= 5 + 8 + 1 + 16 + 1 + 4 + 1 + 3, "an entry longer than its fields");
  require((entry.size() >= 3 && entry.compare(entry.size() - 3, 3, "(*)") == 0) == (expected[0] == 3),
          "the sampler mark does not follow the device type");
  return 0;
}
