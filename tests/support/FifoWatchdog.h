#pragma once
// A FIFO in place of a file the program reads, and a watchdog that, should a read still
// wait on it after a few seconds, opens and closes its writing end, and again every 50 ms
// from then on: each waiting read then sees the end of the file and the test goes on to
// fail instead of hanging.

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace testing_support {

class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::filesystem::path fifo,
                        std::chrono::seconds patience = std::chrono::seconds(5))
      : fifo_(std::move(fifo)) {
    made_ = ::mkfifo(fifo_.c_str(), 0600) == 0;
    watcher_ = std::thread([this, patience] {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, patience, [this] { return done_; })) return;
      fired_ = true;
      do {
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      } while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; }));
    });
  }
  ~FifoWatchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    watcher_.join();
  }
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;

  bool made() const { return made_; }
  // True once a read waited so long that the watchdog had to let it go.
  bool fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  std::filesystem::path fifo_;
  bool made_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  bool fired_ = false;
  std::thread watcher_;
};

}  // namespace testing_support
