// BRACKENLOOP_SCSI_TRACE: one line per command in the same format from both backends.
// Run by ctest with the variable set (scsi_trace_file); skipped without it.

#include <gtest/gtest.h>

#include <scsi/sg.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Aspi.h"
#include "support/FakeSgTree.h"
#include "support/InquirySrb.h"
#include "support/ServeMainLoop.h"
#include "support/SimInquiryDevice.h"

namespace {

namespace aspi = platform::aspi;

// A four-byte INQUIRY to target whose posting callback sets *done; buffer and done must outlive
// the request.
aspi::ExecSrb inquiry(uint8_t target, uint8_t* buffer, bool* done) {
  aspi::ExecSrb srb = testing_support::inquirySrb(target, buffer, 4);
  srb.PostProc = [done] { *done = true; };
  return srb;
}

TEST(ScsiTrace, BothBackendsWriteOneLinePerCommand) {
  const char* path = std::getenv("BRACKENLOOP_SCSI_TRACE");
  if (!path || !*path) GTEST_SKIP() << "BRACKENLOOP_SCSI_TRACE is not set";
  // The trace file is removed first so it holds only the lines this run writes.
  std::filesystem::remove(path);
  std::vector<uint8_t> buffer(4);

  aspi::SimBus& bus = aspi::SimBus::manual();
  bus.addAdapter("simhost0");
  testing_support::SimInquiryDevice device{3, "AKAI", "S3000XL", "2.00"};
  bus.setTarget(0, 1, &device);
  const auto sim = bus.openLayer();
  bool simDone = false;
  aspi::ExecSrb simSrb = inquiry(1, buffer.data(), &simDone);
  sim->execute(simSrb);
  aspi::SimBus::runUntilIdle();
  ASSERT_TRUE(simDone);

  testing_support::FakeSgTree tree;
  tree.addHost(0, "simhba");
  // The fake sysfs tree puts one node at host 0, target 1, the address of the simulated device.
  tree.addNode(0, "0:0:1:0");
  // Opening any path gives descriptor 5, and the SG_IO call copies four reply bytes into the data
  // buffer and succeeds.
  const auto sg = aspi::openSgLayer(tree.system([](const char*, int) { return 5; },
                                                [](int, unsigned long, void* arg) {
                                                  auto& h = *static_cast<sg_io_hdr_t*>(arg);
                                                  std::memcpy(h.dxferp, "\x03\x00\x02\x02", 4);
                                                  return 0;
                                                }));
  bool sgDone = false;
  aspi::ExecSrb sgSrb = inquiry(1, buffer.data(), &sgDone);
  sg->execute(sgSrb);
  // The sg backend completes through the main loop; five seconds bound the wait.
  ASSERT_TRUE(testing_support::serveMainLoop([&] { return sgDone; }, std::chrono::seconds(5)));
  sg->close();

  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Both lines must match byte for byte, so the simulated device's first four reply bytes must
  // equal the fake's 03 00 02 02.
  const std::string expected =
      "ha=0 id=1 flags=09 cdb=12 00 00 00 04 00 out= status=01 hastat=00 targstat=00 "
      "transferred=4 in=03 00 02 02";
  EXPECT_EQ(lines, (std::vector<std::string>{expected, expected}));
}

}  // namespace
