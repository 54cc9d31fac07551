// The SG layer's posting worker beside the main thread: commands run on the worker in
// the order submitted, their results reach the request blocks on the main thread only,
// and close() waits for the command in flight and lets no posting routine run after it.

#include <gtest/gtest.h>

#include <scsi/sg.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "../platform/Gate.h"
#include "platform/Aspi.h"
#include "platform/MainLoop.h"
#include "support/FakeSgTree.h"
#include "support/ServeMainLoop.h"

namespace {

namespace aspi = platform::aspi;
using namespace std::chrono_literals;

// One host and one node at 0:0:2:0, whose target 2 is the target inquiry() addresses.
struct Tree {
  Tree() {
    tree.addHost(0, "simhba");
    tree.addNode(0, "0:0:2:0");
  }
  testing_support::FakeSgTree tree;
};

// Builds a posting, data-in INQUIRY block whose allocation length byte (96) matches BufLen, so the
// fake ioctl fills exactly the given buffer.
aspi::ExecSrb inquiry(uint8_t* buffer) {
  aspi::ExecSrb srb;
  srb.Flags = aspi::SRB_POSTING | aspi::SRB_DIR_IN;
  srb.Target = 2;
  srb.BufLen = 96;
  srb.BufPointer = buffer;
  srb.CDBByte = {0x12, 0, 0, 0, 96, 0};
  return srb;
}

TEST(AspiSgThreads, ResultsReachTheBlocksInOrderOnTheMainThread) {
  Tree fake;
  std::atomic<int> served{0};
  const auto layer = aspi::openSgLayer(fake.tree.system(
      [](const char*, int) { return 7; },
      [&served](int, unsigned long, void* arg) {
        auto& header = *static_cast<sg_io_hdr_t*>(arg);
        // Fills the whole transfer with the running call count, so buffer i's last byte equals i
        // only if command i was served i-th.
        std::memset(header.dxferp, served++, header.dxfer_len);
        return 0;
      }));
  ASSERT_TRUE(layer);
  constexpr int kCommands = 40;
  std::vector<std::vector<uint8_t>> buffers(kCommands, std::vector<uint8_t>(96));
  std::vector<aspi::ExecSrb> blocks;
  // With this reservation, push_back never reallocates, so blocks already handed to execute keep
  // their addresses.
  blocks.reserve(kCommands);
  std::vector<int> order;
  for (int i = 0; i < kCommands; ++i) {
    blocks.push_back(inquiry(buffers[size_t(i)].data()));
    // order is pushed to without a lock, because each PostProc must run on the main thread.
    blocks.back().PostProc = [&order, i] {
      EXPECT_TRUE(platform::mainloop::isMainThread());
      order.push_back(i);
    };
  }
  for (aspi::ExecSrb& srb : blocks) ASSERT_EQ(layer->execute(srb), aspi::SS_PENDING);
  ASSERT_TRUE(testing_support::serveMainLoop([&] { return order.size() == kCommands; }, 10s));
  for (int i = 0; i < kCommands; ++i) {
    EXPECT_EQ(order[size_t(i)], i);
    EXPECT_EQ(blocks[size_t(i)].Status, aspi::SS_COMP);
    EXPECT_EQ(buffers[size_t(i)][95], uint8_t(i));
  }
  layer->close();
}

TEST(AspiSgThreads, CloseWaitsForTheCommandInFlightAndPostsNothing) {
  Tree fake;
  testing_support::Gate entered;
  testing_support::Gate release;
  std::atomic<int> ran{0};
  const auto layer = aspi::openSgLayer(fake.tree.system(
      [](const char*, int) { return 7; },
      [&](int, unsigned long, void*) {
        // Only the first ioctl blocks: it signals entry, then holds until release opens. Later
        // calls return at once.
        if (ran++ == 0) {
          entered.open();
          release.wait();
        }
        return 0;
      }));
  ASSERT_TRUE(layer);
  std::vector<uint8_t> buffer(96);
  std::vector<aspi::ExecSrb> blocks(3, inquiry(buffer.data()));
  int posted = 0;
  for (aspi::ExecSrb& srb : blocks) {
    srb.PostProc = [&posted] { ++posted; };
    layer->execute(srb);
  }
  // Waits until the worker is inside the first command, so close() meets a command in flight.
  entered.wait();
  // Opens release after a delay, so close() has to wait on the blocked ioctl.
  std::thread releaser([&] {
    std::this_thread::sleep_for(20ms);
    release.open();
  });
  layer->close();  // returns once the first ioctl has ended
  releaser.join();
  // The predicate never holds, so this serves the main loop for the full 100 ms, letting any
  // wrongly queued PostProc run before the counts are checked.
  testing_support::serveMainLoop([] { return false; }, 100ms);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(posted, 0);
  // After close() the layer refuses new blocks.
  EXPECT_EQ(layer->execute(blocks[0]), aspi::SS_ERR);
}

}  // namespace
