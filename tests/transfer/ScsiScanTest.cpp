// Both SCSI scans on the simulated bus: the adapters asked in turn, the eight target
// inquiries one at a time, and the list each one leaves.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ScanListRecorder.h"
#include "platform/Aspi.h"
#include "support/SimInquiryDevice.h"
#include "transfer/ScsiScan.h"

namespace {

namespace aspi = platform::aspi;
using aspi::SimBus;
using transfer::TargetScan;

// Counts the adapter inquiries a layer gets.
class CountingLayer final : public aspi::Layer {
 public:
  // Forwards every call to the inner layer and records in asked, in order, the adapter number of
  // each adapter inquiry.
  explicit CountingLayer(std::shared_ptr<aspi::Layer> inner) : inner_(std::move(inner)) {}
  std::vector<int> asked;
  uint32_t supportInfo() override { return inner_->supportInfo(); }
  uint32_t inquireAdapter(aspi::AdapterInquirySrb& srb) override {
    asked.push_back(srb.HaId);
    return inner_->inquireAdapter(srb);
  }
  uint32_t execute(aspi::ExecSrb& srb) override { return inner_->execute(srb); }
  void close() override { inner_->close(); }

 private:
  std::shared_ptr<aspi::Layer> inner_;
};

TEST(HostAdapterScan, AsksUntilAnAnswerOfEightOrMore) {
  SimBus& bus = SimBus::manual();
  bus.addAdapter("simhost0");
  bus.addAdapter("adapter-with-long-name");
  CountingLayer layer(bus.openLayer());
  ScanListRecorder list;
  // Two adapters answer, adapter 2 is still asked, and its lack of an answer ends the scan, which
  // returns how many adapters it listed.
  EXPECT_EQ(transfer::scanHostAdapters(layer, list), 2);
  EXPECT_EQ(layer.asked, (std::vector<int>{0, 1, 2}));
  // Each entry is ID:<adapter> and the adapter's name, the long name cut to its first 14
  // characters; the first adapter is selected.
  EXPECT_EQ(list.texts(), (std::vector<std::string>{"ID:0 simhost0", "ID:1 adapter-with-l"}));
  EXPECT_EQ(list.selected, 0);
}

TEST(HostAdapterScan, WithoutAdaptersThePlaceholderStays) {
  CountingLayer layer(SimBus::manual().openLayer());
  ScanListRecorder list;
  // With no adapter the list keeps its placeholder text, nothing is selected and the count is 0.
  EXPECT_EQ(transfer::scanHostAdapters(layer, list), 0);
  EXPECT_EQ(list.texts(), std::vector<std::string>{"No host adaptor found"});
  EXPECT_EQ(list.selected, -1);
}

// Every adapter number answers: the scan still ends, after adapter 254.
class EndlessAdapters final : public aspi::Layer {
 public:
  uint32_t supportInfo() override { return 0; }
  uint32_t inquireAdapter(aspi::AdapterInquirySrb& srb) override {
    srb.Status = aspi::SS_COMP;
    srb.HaIdentifier = {'h', 'a'};
    return aspi::SS_COMP;
  }
  uint32_t execute(aspi::ExecSrb&) override { return aspi::SS_ERR; }
  void close() override {}
};

TEST(HostAdapterScan, StopsAfterAdapter254AndAtAnIncompleteAnswer) {
  EndlessAdapters endless;
  ScanListRecorder list;
  EXPECT_EQ(transfer::scanHostAdapters(endless, list), 255);
  EXPECT_EQ(list.entries.back().first, "ID:254 ha");
}

class TargetScanTest : public testing::Test {
 protected:
  // Adapter 0 has devices at targets 2, 4 and 5 and none elsewhere; the SMDI and Akai devices have
  // peripheral type 3, which earns (*), the disk type 0.
  TargetScanTest() {
    bus.addAdapter("simhost0");
    bus.setTarget(0, 2, &smdi);
    bus.setTarget(0, 4, &disk);
    bus.setTarget(0, 5, &akai);
    layer = bus.openLayer();
  }
  SimBus& bus = SimBus::manual();
  testing_support::SimInquiryDevice smdi{3, "ACME", "SMDI SAMPLER", "1.00"};
  testing_support::SimInquiryDevice disk{0, "ACME", "DISK", "2.0", 36};
  testing_support::SimInquiryDevice akai{3, "AKAI", "S3000XL", "2.00"};
  std::shared_ptr<aspi::Layer> layer;
  ScanListRecorder list;
  // The scan reads this target when it finishes and selects its entry, which is why 5 is selected
  // below.
  int targetId = 5;
  TargetScan scan{list, [this] { return targetId; }};
};

TEST_F(TargetScanTest, EightEntriesOneInquiryAtATime) {
  scan.start(layer, 0);
  EXPECT_TRUE(scan.running());
  // No inquiry has completed yet, so only the placeholder is listed; when the scan ends the eight
  // entries stand alone.
  EXPECT_EQ(list.texts(), std::vector<std::string>{"No devices found"});
  SimBus::runUntilIdle();
  EXPECT_FALSE(scan.running());
  EXPECT_EQ(list.texts(), (std::vector<std::string>{
                              "ID:0 No Device Found", "ID:1 No Device Found",
                              "ID:2 ACME SMDI SAMPLER 1.00 (*)", "ID:3 No Device Found",
                              "ID:4 ACME DISK 2.0 ", "ID:5 AKAI S3000XL 2.00 (*)",
                              "ID:6 No Device Found", "ID:7 No Device Found"}));
  EXPECT_EQ(list.selected, 5);
  ASSERT_EQ(bus.trace().size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Every target gets the same INQUIRY, allocation length hex 60, matching the 96-byte buffer.
    EXPECT_EQ(bus.trace()[i].cdb, (std::vector<uint8_t>{0x12, 0, 0, 0, 0x60, 0}));
    EXPECT_EQ(bus.trace()[i].Flags, 9);
    EXPECT_EQ(bus.trace()[i].bufLen, 96u);
    EXPECT_EQ(bus.trace()[i].Target, i);
  }
  // At most one request was ever outstanding on the bus: each inquiry went out only after the
  // previous one completed.
  EXPECT_EQ(bus.maxInFlight(), 1);
}

// A short answer after a long one shows only its own bytes.
TEST_F(TargetScanTest, TheBufferIsClearedForEachTarget) {
  testing_support::SimInquiryDevice longName{3, "LONGVEND", "PRODUCTNAMEXXXXX", "9.99"};
  // Target 3 answers with full-width fields first; target 4's short transfer then leaves its
  // vendor, product and revision empty, so its entry is the ID and four separating blanks with
  // nothing left from target 3.
  bus.setTarget(0, 3, &longName);
  bus.addFault({SimBus::FaultKind::ShortTransfer, 4, -1, 8, 1});
  scan.start(layer, 0);
  SimBus::runUntilIdle();
  EXPECT_EQ(list.texts()[4], "ID:4    ");
}

TEST_F(TargetScanTest, AScanAskedMeanwhileRunsAfterItLatestAdapterWins) {
  bus.addAdapter("simhost1");
  bus.addAdapter("simhost2");
  // The second and third starts come while the first scan runs: adapter 0 is finished (trace
  // entries 0-7), then only the latest request, adapter 2, is scanned and adapter 1 never is.
  scan.start(layer, 0);
  scan.start(layer, 1);
  scan.start(layer, 2);
  SimBus::runUntilIdle();
  EXPECT_EQ(bus.maxInFlight(), 1);
  ASSERT_EQ(bus.trace().size(), 16u);
  EXPECT_EQ(bus.trace()[7].HaId, 0);
  EXPECT_EQ(bus.trace()[8].HaId, 2);
  // Adapter 2 has no devices, so its target 2 is empty where adapter 0 had the SMDI device.
  EXPECT_EQ(list.texts()[2], "ID:2 No Device Found");
}

TEST_F(TargetScanTest, ARefusedSubmissionEndsTheScanWhereItStands) {
  bus.addFault({SimBus::FaultKind::Refuse, 3, -1, 0, 1});
  scan.start(layer, 0);
  SimBus::runUntilIdle();
  // The refusal at target 3 stops the scan there: the placeholder stays in front of the entries
  // for the targets already asked.
  EXPECT_FALSE(scan.running());
  EXPECT_EQ(list.texts().front(), "No devices found");
  EXPECT_EQ(list.count(), 4);  // the placeholder and IDs 0-2
}

TEST(InquiryEntry, TrailingBlanksAndNulsGo) {
  std::array<uint8_t, transfer::kInquiryBytes> data{};
  using namespace std::string_literals;
  // 28 bytes, 8 of vendor, 16 of product and 4 of revision, placed at byte 8 where INQUIRY data
  // holds them; blanks and NULs ending each field are dropped.
  const std::string text = "VEND\0\0  "s + "PROD  \0         "s + "REV\0"s;
  ASSERT_EQ(text.size(), 28u);
  std::copy(text.begin(), text.end(), data.begin() + 8);
  // Only a byte 0 of exactly 03 adds (*); 23 has type 3 in its low five bits but upper bits set,
  // and gets just the trailing blank.
  data[0] = 0x03;
  EXPECT_EQ(transfer::inquiryEntry(6, data), "ID:6 VEND PROD REV (*)");
  data[0] = 0x23;  // not a plain processor device
  EXPECT_EQ(transfer::inquiryEntry(6, data), "ID:6 VEND PROD REV ");
}

}  // namespace
