/*
 * Tests the message-box front end against a scripted dialog service that records each box and
 * hands back queued answers. Each test queues answers with dialogs().answer, calls messageBox or
 * showMessage, and then reads the recorded requests. ServiceSwap puts another DialogService, or
 * none, in place for one scope. Other tests check that a box asked on a worker thread runs on the
 * main thread while mainloop::serveUntil serves, and that an installed BoxWatcher is told before
 * and after every box. The rest check that escapeAnswer and cautiousAnswer pick the right button
 * for each button set.
 */
#include "platform/Dialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BoxPrinting.h"
#include "platform/MainLoop.h"
#include "support/ScriptedDialogs.h"

namespace {

using platform::BoxButton;
using platform::BoxIcon;
using testing_support::dialogs;

// Puts another service in place for one test and gives the scripted one back.
class ServiceSwap {
 public:
  explicit ServiceSwap(platform::DialogService* service) {
    platform::installDialogService(service);
  }
  // Always reinstalls the scripted service, not whatever was installed before the swap.
  ~ServiceSwap() { platform::installDialogService(&dialogs()); }
};

struct CaptionCase {
  BoxIcon icon;
  const char* caption;
};

// Names each parameterised case by its icon in the test output.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << testing::PrintToString(c.icon); }

class DefaultCaption : public testing::TestWithParam<CaptionCase> {};

TEST_P(DefaultCaption, FollowsTheIconWhenTheCallerGivesNone) {
  const CaptionCase c = GetParam();
  // One answer is queued, because the scripted service fails the test on a box with nothing
  // queued, as the unexpected-box test shows.
  dialogs().answer(BoxButton::Ok);
  platform::messageBox(c.icon, "text");
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.caption, c.caption);
  EXPECT_EQ(dialogs().boxes()[0].request.icon, c.icon);
}

// With no caption given, each icon gets a default caption: Question gets "Confirm" rather than its
// own name, and None gets the program's title.
INSTANTIATE_TEST_SUITE_P(EveryIcon, DefaultCaption,
                         testing::Values(CaptionCase{BoxIcon::Error, "Error"},
                                         CaptionCase{BoxIcon::Warning, "Warning"},
                                         CaptionCase{BoxIcon::Information, "Information"},
                                         CaptionCase{BoxIcon::Question, "Confirm"},
                                         CaptionCase{BoxIcon::None, "Brackenloop"}));

TEST(Dialogs, EveryBoxIsRecordedInOrderWithItsExactTextsAndAnswer) {
  // Answers are used in queue order: No goes to the first box, Ok to the showMessage box, and none
  // is left afterwards.
  dialogs().answer(BoxButton::No);
  dialogs().answer(BoxButton::Ok);
  const BoxButton first = platform::messageBox(
      BoxIcon::Question, "Save changes to a.wav?\r\nSecond line",
      {BoxButton::Yes, BoxButton::No, BoxButton::Cancel}, "Current File Not Saved");
  platform::showMessage("Done.");

  EXPECT_EQ(first, BoxButton::No);
  const auto& boxes = dialogs().boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].request.icon, BoxIcon::Question);
  EXPECT_EQ(boxes[0].request.caption, "Current File Not Saved");
  // The text is recorded exactly as given, including the \r\n line break.
  EXPECT_EQ(boxes[0].request.text, "Save changes to a.wav?\r\nSecond line");
  EXPECT_EQ(boxes[0].request.buttons,
            (std::vector<BoxButton>{BoxButton::Yes, BoxButton::No, BoxButton::Cancel}));
  EXPECT_EQ(boxes[0].answer, BoxButton::No);
  // The plain message: no icon, the program's title, OK.
  EXPECT_EQ(boxes[1].request.icon, BoxIcon::None);
  EXPECT_EQ(boxes[1].request.caption, "Brackenloop");
  EXPECT_EQ(boxes[1].request.text, "Done.");
  EXPECT_EQ(boxes[1].request.buttons, std::vector<BoxButton>{BoxButton::Ok});
  EXPECT_EQ(dialogs().pendingAnswers(), 0u);
}

TEST(Dialogs, ABoxWithoutButtonsGetsOk) {
  dialogs().answer(BoxButton::Ok);
  // An empty button list is replaced by a single Ok, as the recorded request shows.
  platform::messageBox(BoxIcon::Warning, "text", {});
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.buttons, std::vector<BoxButton>{BoxButton::Ok});
}

TEST(Dialogs, AnUnexpectedBoxFailsTheTestAndGetsTheCautiousAnswer) {
  BoxButton answer = BoxButton::Yes;
  // With no answer queued, the scripted service reports a non-fatal failure naming the caption and
  // the text, yet still returns an answer.
  EXPECT_NONFATAL_FAILURE(
      answer = platform::messageBox(BoxIcon::Question, "Overwrite?",
                                    {BoxButton::Yes, BoxButton::No}),
      "unexpected message box \"Confirm\": Overwrite?");
  // No is the cautious answer for Yes/No, matching the BoxAnswers table.
  EXPECT_EQ(answer, BoxButton::No);
  ASSERT_EQ(dialogs().boxes().size(), 1u);
}

TEST(Dialogs, AQueuedAnswerThatIsNotAButtonFailsTheTest) {
  // Cancel is not among this box's buttons, so the queued answer is rejected with a failure.
  dialogs().answer(BoxButton::Cancel);
  EXPECT_NONFATAL_FAILURE(platform::messageBox(BoxIcon::Error, "Broken"),
                          "queued answer is not a button of \"Error\": Broken");
}

// Notes the thread each box is asked on.
class ThreadNotingService final : public platform::DialogService {
 public:
  // Records the calling thread and the text, and answers Retry, one of the worker's three buttons,
  // so the test can see the answer carried back to the worker.
  BoxButton ask(const platform::BoxRequest& request) override {
    askedOn = std::this_thread::get_id();
    text = request.text;
    return BoxButton::Retry;
  }
  std::thread::id askedOn;
  std::string text;
};

TEST(Dialogs, ABoxAskedOnAnotherThreadRunsOnTheMainThreadWhileTheCallerWaits) {
  ThreadNotingService service;
  const ServiceSwap swap(&service);
  std::atomic<bool> done{false};
  BoxButton answer = BoxButton::Ok;
  // The worker blocks in messageBox until the main thread serves the box; afterwards it sets done
  // and calls notify so that serveUntil wakes and rechecks its predicate.
  std::thread caller([&] {
    answer = platform::messageBox(BoxIcon::Error, "from a worker",
                                  {BoxButton::Abort, BoxButton::Retry, BoxButton::Ignore});
    done = true;
    platform::mainloop::notify();
  });
  // serveUntil runs queued work on this thread until done is true; without it, the worker's box
  // would never be asked.
  platform::mainloop::serveUntil([&] { return done.load(); });
  caller.join();

  // ask ran here, on the main thread, not on the worker.
  EXPECT_EQ(service.askedOn, std::this_thread::get_id());
  EXPECT_EQ(service.text, "from a worker");
  EXPECT_EQ(answer, BoxButton::Retry);
}

// Logs the watcher's calls and the boxes between them, with the thread each ran on; the
// first box asks a second one from inside, as a box's own event loop may.
class LoggingWatcher final : public platform::BoxWatcher, public platform::DialogService {
 public:
  void boxOpening() override { note("opening"); }
  void boxClosed() override { note("closed"); }
  // Asking "inner" from inside "outer" nests a second box, whose opening, text and closed entries
  // appear inside the outer box's pair in the log.
  BoxButton ask(const platform::BoxRequest& request) override {
    note(request.text);
    if (request.text == "outer") platform::messageBox(BoxIcon::None, "inner");
    return BoxButton::Ok;
  }
  // Each log entry also records its thread in the parallel threads vector, so the two vectors
  // always have the same length.
  void note(const std::string& what) {
    log.push_back(what);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> log;
  std::vector<std::thread::id> threads;
};

TEST(Dialogs, TheBoxWatcherIsToldAroundEveryBoxOnTheMainThread) {
  LoggingWatcher watcher;
  const ServiceSwap swap(&watcher);
  // The same object serves as both the service and the watcher.
  platform::installBoxWatcher(&watcher);
  std::atomic<bool> done{false};
  std::thread caller([&] {
    platform::messageBox(BoxIcon::Warning, "outer");
    done = true;
    platform::mainloop::notify();
  });
  platform::mainloop::serveUntil([&] { return done.load(); });
  caller.join();
  {
    // Without a service the box still comes and goes.
    const ServiceSwap none(nullptr);
    platform::messageBox(BoxIcon::Warning, "nobody asks");
  }
  // With the watcher removed, the last box logs only its text, with no opening or closed.
  platform::installBoxWatcher(nullptr);
  platform::installDialogService(&watcher);
  platform::messageBox(BoxIcon::Warning, "unwatched");

  // The outer box's opening comes before its ask, the nested box sits wholly inside it, the box
  // with no service still gets opening and closed, and the unwatched box logs only its text.
  EXPECT_EQ(watcher.log, (std::vector<std::string>{"opening", "outer", "opening", "inner",
                                                   "closed", "closed", "opening", "closed",
                                                   "unwatched"}));
  // Every call ran on the main thread, including those for the box asked on the worker.
  for (const std::thread::id& on : watcher.threads) EXPECT_EQ(on, std::this_thread::get_id());
}

struct AnswerCase {
  std::vector<BoxButton> buttons;
  // escape is what escapeAnswer returns, empty for sets with neither Cancel nor a lone Ok;
  // cautious is what cautiousAnswer returns and what a box gets with no service installed.
  std::optional<BoxButton> escape;
  BoxButton cautious;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << testing::PrintToString(c.buttons); }

class BoxAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(BoxAnswers, EscapeAndCautiousAnswersFollowTheButtons) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(platform::escapeAnswer(c.buttons), c.escape);
  EXPECT_EQ(platform::cautiousAnswer(c.buttons), c.cautious);
}

TEST_P(BoxAnswers, WithoutAServiceTheBoxGetsTheCautiousAnswer) {
  const AnswerCase& c = GetParam();
  // With no service installed, messageBox falls back to the cautious answer for the same buttons.
  const ServiceSwap swap(nullptr);
  EXPECT_EQ(platform::messageBox(BoxIcon::Warning, "nobody asks", c.buttons), c.cautious);
}

using B = BoxButton;
// Cancel wins whenever present. Without it, No beats Yes, Abort beats Retry and Ignore, and a
// single button is its own cautious answer. Among the sets without Cancel, only {Ok} has an escape
// answer.
INSTANTIATE_TEST_SUITE_P(
    ButtonSets, BoxAnswers,
    testing::Values(AnswerCase{{B::Ok}, B::Ok, B::Ok},
                    AnswerCase{{B::Ok, B::Cancel}, B::Cancel, B::Cancel},
                    AnswerCase{{B::Yes, B::No, B::Cancel}, B::Cancel, B::Cancel},
                    AnswerCase{{B::Retry, B::Cancel}, B::Cancel, B::Cancel},
                    AnswerCase{{B::Yes, B::No}, std::nullopt, B::No},
                    AnswerCase{{B::Abort, B::Retry, B::Ignore}, std::nullopt, B::Abort},
                    AnswerCase{{B::Yes}, std::nullopt, B::Yes}));

}  // namespace
