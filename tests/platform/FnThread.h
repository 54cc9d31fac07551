#pragma once
// A thread whose work is a function of the test, with the thread-only calls opened up.

#include <functional>
#include <utility>

#include "platform/Thread.h"

namespace testing_support {

class FnThread : public platform::Thread {
 public:
  explicit FnThread(std::function<void(FnThread&)> work) : work_(std::move(work)) {}
  using Thread::suspend;
  using Thread::synchronize;

 protected:
  void execute() override { work_(*this); }

 private:
  std::function<void(FnThread&)> work_;
};

}  // namespace testing_support
