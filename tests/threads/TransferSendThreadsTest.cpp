// The Sampler Transfer window's send thread beside the main thread: each piece goes out
// in a step on the main thread, and the thread waits for the driver's resume, which may
// come before the thread has suspended (inside the step) or later from the main loop.
// Aborts, the question between segments and the key map end the walk where they must.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "platform/MainLoop.h"
#include "support/ServeMainLoop.h"
#include "transfer/MSDISend.h"
#include "transfer/TransferState.h"

namespace {

enum class Resume { InsideTheStep, FromTheLoop, Never };

// A driver and window in one: records every step, resumes the thread as told.
class RecordingSteps final : public transfer::SendSteps {
 public:
  bool aborted() override { return driverAborted; }
  void sendCurrent(const transfer::PlannedPiece& piece) override {
    calls.push_back("send " + piece.name);
    if (abortAtName == piece.name) driverAborted = true;
    resumeLater();
  }
  uint8_t askNext() override {
    calls.push_back("ask");
    if (int(calls.size()) >= stopAskingAfterCalls) {
      transfer::TransferAborted = true;
      return 1;
    }
    return 2;
  }
  void sendMapping(const transfer::PlannedMapping& mapping) override {
    calls.push_back("map " + std::to_string(mapping.count));
    if (mapping.waitsForResume) resumeLater();
  }

  void resumeLater() {
    if (resume == Resume::InsideTheStep) thread->resume();
    if (resume == Resume::FromTheLoop) platform::mainloop::post([this] { thread->resume(); });
  }

  platform::Thread* thread = nullptr;
  Resume resume = Resume::FromTheLoop;
  std::string abortAtName;
  int stopAskingAfterCalls = 1 << 30;
  bool driverAborted = false;
  std::vector<std::string> calls;  // main thread only
};

transfer::TransferPlan threePieces(bool withMapping, bool mappingWaits) {
  transfer::TransferPlan plan;
  for (const char* name : {"A1", "A2", "A3"}) {
    transfer::PlannedPiece piece;
    piece.name = name;
    piece.askNext = std::string(name) != "A3";
    plan.pieces.push_back(piece);
  }
  if (withMapping) {
    transfer::PlannedMapping mapping;
    mapping.count = 3;
    mapping.waitsForResume = mappingWaits;
    plan.mapping = mapping;
  }
  return plan;
}

TEST(TransferSendThreads, TheWalkSendsOnePieceAtATimeAndEndsWhereItMust) {
  platform::mainloop::install(nullptr);
  using Calls = std::vector<std::string>;
  const struct {
    const char* name;
    Resume resume;
    bool mapping;
    bool mappingWaits;
    std::string abortAt;
    int stopAsking;
    Calls expected;
  } cases[] = {
      {"resumed inside the step", Resume::InsideTheStep, false, false, "", 1 << 30,
       {"send A1", "ask", "send A2", "ask", "send A3"}},
      {"resumed from the loop, map done on return", Resume::FromTheLoop, true, false, "",
       1 << 30, {"send A1", "ask", "send A2", "ask", "send A3", "map 3"}},
      {"a map that ends by resuming", Resume::FromTheLoop, true, true, "", 1 << 30,
       {"send A1", "ask", "send A2", "ask", "send A3", "map 3"}},
      {"the driver aborts during A2", Resume::FromTheLoop, true, true, "A2", 1 << 30,
       {"send A1", "ask", "send A2"}},
      {"No to the second question", Resume::InsideTheStep, true, false, "", 4,
       {"send A1", "ask", "send A2", "ask"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    transfer::TransferAborted = true;  // a stale abort of the last send is cleared
    doc::Busy = false;
    const transfer::TransferPlan plan = threePieces(c.mapping, c.mappingWaits);
    RecordingSteps steps;
    steps.resume = c.resume;
    steps.abortAtName = c.abortAt;
    steps.stopAskingAfterCalls = c.stopAsking;
    std::atomic<bool> ended{false};
    transfer::TSMDISend thread(plan, steps);
    steps.thread = &thread;
    thread.OnTerminate = [&] { ended = true; };
    thread.start();
    ASSERT_TRUE(testing_support::serveMainLoop([&] { return ended.load(); },
                                               std::chrono::seconds(10)));
    thread.waitFor();
    EXPECT_EQ(steps.calls, c.expected);
    EXPECT_TRUE(doc::Busy);  // the end handler clears it, not the thread
    EXPECT_EQ(thread.Answer.load(), 0);
  }
  transfer::TransferAborted = false;
  doc::Busy = false;
}

// A driver that never resumes leaves the thread waiting, not spinning, until the
// window's terminate-and-resume lets it go.
TEST(TransferSendThreads, AThreadLeftWaitingGoesOnlyWhenResumed) {
  platform::mainloop::install(nullptr);
  const transfer::TransferPlan plan = threePieces(false, false);
  RecordingSteps steps;
  steps.resume = Resume::Never;
  std::atomic<bool> ended{false};
  transfer::TSMDISend thread(plan, steps);
  steps.thread = &thread;
  thread.OnTerminate = [&] { ended = true; };
  thread.start();
  EXPECT_FALSE(testing_support::serveMainLoop([&] { return ended.load(); },
                                              std::chrono::milliseconds(200)));
  EXPECT_EQ(steps.calls, std::vector<std::string>{"send A1"});
  EXPECT_TRUE(thread.isSuspended());
  transfer::TransferAborted = true;
  thread.resume();
  ASSERT_TRUE(testing_support::serveMainLoop([&] { return ended.load(); },
                                             std::chrono::seconds(10)));
  thread.waitFor();
  EXPECT_EQ(steps.calls, std::vector<std::string>{"send A1"});
  transfer::TransferAborted = false;
  doc::Busy = false;
}

}  // namespace
