// The simulated bus: completions in order on the main thread as the clock moves, its
// fault hooks, and close() ending everything queued.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Aspi.h"
#include "platform/Timers.h"
#include "support/InquirySrb.h"
#include "support/SimInquiryDevice.h"

namespace {

namespace aspi = platform::aspi;
using aspi::SimBus;

class SimBusTest : public testing::Test {
 protected:
  // One adapter with the inquiry device at target 3. Other targets have no device.
  SimBusTest() {
    bus.addAdapter("simhost0");
    bus.setTarget(0, 3, &device);
    layer = bus.openLayer();
  }
  // The log pointer and the buffer must outlive the command, because PostProc writes to them at
  // completion.
  aspi::ExecSrb inquiry(uint8_t target, std::vector<std::string>* log, std::string tag) {
    aspi::ExecSrb srb = testing_support::inquirySrb(target, buffer.data());
    srb.PostProc = [log, tag] { log->push_back(tag); };
    return srb;
  }

  SimBus& bus = SimBus::manual();
  testing_support::SimInquiryDevice device{3, "AKAI", "S3000XL", "2.00"};
  std::shared_ptr<aspi::Layer> layer;
  // Every inquiry from this fixture writes into this same buffer.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(96, 0);
};

TEST_F(SimBusTest, CompletesInOrderOnlyAsTheClockMoves) {
  std::vector<std::string> log;
  aspi::ExecSrb first = inquiry(3, &log, "first");
  aspi::ExecSrb second = inquiry(3, &log, "second");
  bus.addFault({SimBus::FaultKind::Delay, 3, -1, 50, 1});  // the first is slow
  EXPECT_EQ(layer->execute(first), aspi::SS_PENDING);
  EXPECT_EQ(layer->execute(second), aspi::SS_PENDING);
  EXPECT_EQ(first.Status, aspi::SS_PENDING);
  EXPECT_EQ(bus.inFlight(), 2);
  // Ten ticks are not enough for the slowed first command, and the second completes only after it,
  // so nothing is logged yet.
  SimBus::advance(10);
  EXPECT_TRUE(log.empty());
  SimBus::runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(first.Status, aspi::SS_COMP);
  // Both commands were in flight at once; completion order still follows submission order.
  EXPECT_EQ(bus.maxInFlight(), 2);
  EXPECT_EQ(bus.inFlight(), 0);
  EXPECT_EQ(std::string(buffer.begin() + 8, buffer.begin() + 12), "AKAI");
}

TEST_F(SimBusTest, ASendFromThePostingRoutineQueues) {
  std::vector<std::string> log;
  aspi::ExecSrb again = inquiry(3, &log, "again");
  aspi::ExecSrb first = inquiry(3, &log, "first");
  // A command sent from inside a posting routine returns SS_PENDING at once and runs only after
  // that routine has returned.
  first.PostProc = [&] {
    log.push_back("first");
    EXPECT_EQ(layer->execute(again), aspi::SS_PENDING);
    log.push_back("sent");
  };
  layer->execute(first);
  SimBus::runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "sent", "again"}));
  ASSERT_EQ(bus.trace().size(), 2u);
  EXPECT_EQ(bus.trace()[1].inFlight, 1);  // the first had ended
}

TEST_F(SimBusTest, Faults) {
  struct Row {
    const char* what;
    SimBus::Fault fault;
    int target;
    uint8_t status, haStat, targStat;
    uint32_t transferred;
  };
  const std::vector<Row> rows{
      {"busy", {SimBus::FaultKind::Busy}, 3, 4, 0, 0x08, 0},
      {"check condition", {SimBus::FaultKind::CheckCondition, -1, -1, 5}, 3, 4, 0, 0x02, 0},
      {"selection timeout", {SimBus::FaultKind::SelectionTimeout}, 3, 4, 0x11, 0, 0},
      {"short transfer", {SimBus::FaultKind::ShortTransfer, -1, -1, 36}, 3, 1, 0, 0, 36},
      {"no data", {SimBus::FaultKind::NoData}, 3, 1, 0, 0, 0},
      {"no device", {SimBus::FaultKind::Delay, -1, -1, 0}, 4, 4, 0x11, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each fault is added just before the one command it should hit.
    bus.addFault(row.fault);
    std::vector<std::string> log;
    aspi::ExecSrb srb = inquiry(uint8_t(row.target), &log, "done");
    EXPECT_EQ(layer->execute(srb), aspi::SS_PENDING);
    SimBus::runUntilIdle();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(srb.Status, row.status);
    EXPECT_EQ(srb.HaStat, row.haStat);
    EXPECT_EQ(srb.TargStat, row.targStat);
    EXPECT_EQ(srb.Transferred, row.transferred);
    // Only the check-condition row has TargStat 0x02. Its fault value 5 appears in sense byte 2.
    if (row.targStat == 0x02) {
      EXPECT_EQ(srb.SenseArea[2], 5);
    }
  }
  // The faults hit once each: the next command is clean.
  std::vector<std::string> log;
  aspi::ExecSrb clean = inquiry(3, &log, "clean");
  layer->execute(clean);
  SimBus::runUntilIdle();
  EXPECT_EQ(clean.Status, aspi::SS_COMP);
}

TEST_F(SimBusTest, RefusalAtSubmissionRunsNothing) {
  // The refusal is returned synchronously; no posting follows and the device never sees a command.
  bus.addFault({SimBus::FaultKind::Refuse});
  std::vector<std::string> log;
  aspi::ExecSrb srb = inquiry(3, &log, "done");
  EXPECT_EQ(layer->execute(srb), aspi::SS_ERR);
  EXPECT_EQ(srb.Status, aspi::SS_ERR);
  SimBus::runUntilIdle();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(device.commands(), 0);
}

TEST_F(SimBusTest, WithoutPostingNothingIsWrittenBack) {
  std::vector<uint8_t> out(4, 0x42);
  aspi::ExecSrb srb;
  srb.Flags = aspi::SRB_DIR_OUT;
  srb.Target = 3;
  srb.BufLen = 4;
  srb.BufPointer = out.data();
  srb.CDBByte = {0x0A, 0, 0, 0, 4, 0};
  bool called = false;
  srb.PostProc = [&called] { called = true; };
  EXPECT_EQ(layer->execute(srb), aspi::SS_PENDING);
  // Overwritten after submission. Since there is no posting flag, completion leaves 0x55 in place
  // while the device still runs once.
  srb.Status = 0x55;
  SimBus::runUntilIdle();
  EXPECT_FALSE(called);
  EXPECT_EQ(srb.Status, 0x55);
  EXPECT_EQ(device.commands(), 1);
}

TEST_F(SimBusTest, CloseDropsQueuedWork) {
  std::vector<std::string> log;
  aspi::ExecSrb a = inquiry(3, &log, "a");
  aspi::ExecSrb b = inquiry(3, &log, "b");
  layer->execute(a);
  layer->execute(b);
  // The queued a and b are dropped without posting, and the closed layer refuses anything sent
  // later with SS_ERR.
  layer->close();
  SimBus::runUntilIdle();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(bus.inFlight(), 0);
  EXPECT_EQ(layer->execute(a), aspi::SS_ERR);
}

TEST(Timers, ManualClockRunsTimersInOrderAtTheirTime) {
  std::vector<std::string> log;
  platform::Timers& timers = platform::timers();
  // Delays count from now(). Timers due at the same time run in the order they were added, such as
  // the two at 10.
  timers.after(20, [&] { log.push_back("20 at " + std::to_string(timers.now())); });
  timers.after(10, [&] {
    log.push_back("10 at " + std::to_string(timers.now()));
    // Added at 10 with a delay of 5, so it is due at 15 and runs within the same advance.
    timers.after(5, [&] { log.push_back("15 at " + std::to_string(timers.now())); });
  });
  const platform::Timers::Id dropped = timers.after(12, [&] { log.push_back("cancelled"); });
  timers.after(10, [&] { log.push_back("second 10"); });
  // A cancel succeeds once; a second cancel of the same Id reports false.
  EXPECT_TRUE(timers.cancel(dropped));
  EXPECT_FALSE(timers.cancel(dropped));
  timers.advance(9);
  EXPECT_TRUE(log.empty());
  // 9 + 11 reaches 20, so every remaining timer runs, in due order.
  timers.advance(11);
  EXPECT_EQ(log, (std::vector<std::string>{"10 at 10", "second 10", "15 at 15", "20 at 20"}));
  EXPECT_EQ(timers.now(), 20);
  EXPECT_EQ(timers.pending(), 0u);
}

TEST(AspiTrace, OneHexLinePerCommand) {
  aspi::Command command;
  command.HaId = 0;
  command.Target = 5;
  command.Flags = 0x09;
  command.cdb = {0x12, 0, 0, 0, 0x60, 0};
  aspi::Result result;
  result.Status = 1;
  result.TargStat = 0;
  result.Transferred = 2;
  result.dataIn = {0x03, 0xAB};
  // Flags and statuses are printed as two hex digits. out= stays empty with no data out, and in=
  // lists the Transferred bytes.
  EXPECT_EQ(aspi::traceLine(command, result),
            "ha=0 id=5 flags=09 cdb=12 00 00 00 60 00 out= status=01 hastat=00 targstat=00 "
            "transferred=2 in=03 AB");
}

}  // namespace
