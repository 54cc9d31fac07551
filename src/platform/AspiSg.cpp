// SCSI through the Linux sg driver: SG_IO on /dev/sgN, read-write (a read-only open
// filters the samplers' vendor commands). One worker thread runs the commands in the
// order submitted on copies; the results go back to the main thread.

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/Aspi.h"
#include "platform/MainLoop.h"

namespace platform::aspi {

namespace fs = std::filesystem;

// Transfers over 64 KiB get a 60 s timeout and others 10 s. A data buffer is set only when bufLen
// is nonzero and a direction flag is present, and IN wins when both flags are set.
SgRequest sgRequestOf(const Command& command) {
  SgRequest request;
  request.cmdLen = uint8_t(command.cdb.size());
  request.mxSbLen = std::min<uint8_t>(command.senseLen, 16);
  request.timeoutMs = command.bufLen > 64 * 1024 ? 60000 : 10000;
  request.direction = SG_DXFER_NONE;
  if (command.bufLen > 0 && (command.Flags & SRB_DIR_IN)) {
    request.direction = SG_DXFER_FROM_DEV;
    request.dxferLen = command.bufLen;
  } else if (command.bufLen > 0 && (command.Flags & SRB_DIR_OUT)) {
    request.direction = SG_DXFER_TO_DEV;
    request.dxferLen = command.bufLen;
  }
  return request;
}

namespace {

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// The number after `prefix` in a name such as "host3"; nullopt for other names.
std::optional<int> numberAfter(const std::string& name, const std::string& prefix) {
  // rfind at position 0 is a prefix test. More than six digits is refused, so stoi cannot
  // overflow.
  if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return std::nullopt;
  const std::string digits = name.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      digits.size() > 6)
    return std::nullopt;
  return std::stoi(digits);
}

struct HostAdapter {
  int host = 0;
  std::string name;
};

class SgLayer final : public Layer {
 public:
  // A missing hook defaults to the real system call, so tests can replace any of them. Adapters
  // are listed once, here, so each HaId keeps its meaning for the layer's whole life.
  explicit SgLayer(SgSystem system) : system_(std::move(system)) {
    if (!system_.open) system_.open = [](const char* path, int flags) { return ::open(path, flags); };
    if (!system_.ioctl)
      system_.ioctl = [](int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); };
    if (!system_.close) system_.close = [](int fd) { return ::close(fd); };
    listAdapters();
  }
  ~SgLayer() override { close(); }

  uint32_t supportInfo() override { return supportInfoOf(adapters_.size()); }

  uint32_t inquireAdapter(AdapterInquirySrb& srb) override {
    std::vector<std::string> names;
    for (const HostAdapter& adapter : adapters_) names.push_back(adapter.name);
    return answerAdapterInquiry(srb, names);
  }

  uint32_t execute(ExecSrb& srb) override {
    std::unique_lock lock(mutex_);
    // After close, every execute is refused with SS_ERR and nothing is queued.
    if (closed_) {
      srb.Status = SS_ERR;
      return SS_ERR;
    }
    srb.Status = SS_PENDING;
    // The command is copied now; the block pointer is kept only for the write-back on the main
    // thread.
    queue_.push_back({commandOf(srb), &srb});
    // The worker thread starts lazily, on the first command.
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
    return SS_PENDING;
  }

  void close() override {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      closed_ = true;
      *open_ = false;
      queue_.clear();
      wake_.notify_one();
    }
    // The join happens outside the lock because the worker needs the lock to see closed_. The
    // descriptors are closed only after the join because the worker alone uses them.
    if (worker_.joinable()) worker_.join();
    for (const auto& [node, fd] : fds_)
      if (fd >= 0) system_.close(fd);
    fds_.clear();
  }

 private:
  struct Job {
    Command command;
    ExecSrb* srb;
  };

  void listAdapters() {
    std::error_code error;
    std::vector<HostAdapter> found;
    // If the listing fails, no adapters are found. Hosts are sorted by number, so host0, host2 and
    // host5 become HaIds 0, 1 and 2.
    for (const auto& entry : fs::directory_iterator(fs::path(system_.sysfsRoot) / "class/scsi_host", error)) {
      const std::optional<int> host = numberAfter(entry.path().filename().string(), "host");
      if (host) found.push_back({*host, firstLine(entry.path() / "proc_name")});
    }
    std::sort(found.begin(), found.end(),
              [](const HostAdapter& a, const HostAdapter& b) { return a.host < b.host; });
    adapters_ = std::move(found);
  }

  // The sg node of H:0:target:0, found through each node's device link.
  std::optional<std::string> nodeOf(int host, int target) const {
    // Only channel 0 and LUN 0 are matched: host 2, target 5 looks for "2:0:5:0".
    const std::string wanted =
        std::to_string(host) + ":0:" + std::to_string(target) + ":0";
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator(fs::path(system_.sysfsRoot) / "class/scsi_generic", error)) {
      const fs::path link = entry.path() / "device";
      std::error_code linkError;
      fs::path named = fs::read_symlink(link, linkError);
      // When the link cannot be read as a symlink, the last component of the resolved path is
      // compared instead.
      if (linkError) named = fs::weakly_canonical(link, linkError);
      if (named.filename() == wanted)
        return (fs::path(system_.devRoot) / entry.path().filename()).string();
    }
    return std::nullopt;
  }

  void work() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        // A set closed_ wins over a non-empty queue, so the worker stops without taking another
        // job.
        wake_.wait(lock, [this] { return closed_ || !queue_.empty(); });
        if (closed_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      const Result result = run(job.command);
      // The flag is copied into the posted task, so it outlives the layer if close runs first.
      const std::shared_ptr<std::atomic<bool>> open = open_;
      // Completions are posted in the order the commands ran, so posting routines run in
      // submission order on the main thread.
      mainloop::post([open, job = std::move(job), result] {
        if (*open) finishCommand(*job.srb, job.command, result);
      });
    }
  }

  Result run(const Command& command) {
    // A bad adapter, a bad target, a nonzero LUN or a missing node all look to the caller like a
    // selection timeout.
    Result missing;
    missing.Status = SS_ERR;
    missing.HaStat = HASTAT_SEL_TO;
    if (command.HaId >= adapters_.size() || command.Target > kMaxTarget || command.Lun != 0)
      return missing;
    const std::optional<std::string> node = nodeOf(adapters_[command.HaId].host, command.Target);
    if (!node) return missing;
    // Each node is opened once and kept until close. A failed open is not cached, so the next
    // command to that target tries again.
    auto known = fds_.find(*node);
    if (known == fds_.end()) {
      const int fd = system_.open(node->c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      // errno is read right after open, before any other call can change it.
      const int error = fd < 0 ? errno : 0;
      if (fd < 0) {
        Result refused;
        refused.Status = SS_ERR;
        refused.OsError = error;
        refused.node = *node;
        return refused;
      }
      known = fds_.emplace(*node, fd).first;
    }
    return transfer(known->second, command);
  }

  Result transfer(int fd, const Command& command) {
    const SgRequest request = sgRequestOf(command);
    std::vector<uint8_t> cdb = command.cdb;
    std::vector<uint8_t> data = command.dataOut;
    // For data in, a zeroed buffer of bufLen bytes receives the data; for data out, the copy made
    // at submission is sent.
    if (request.direction == SG_DXFER_FROM_DEV) data.assign(command.bufLen, 0);
    std::array<uint8_t, 32> sense{};
    sg_io_hdr_t header{};
    header.interface_id = 'S';
    header.dxfer_direction = request.direction;
    header.cmd_len = request.cmdLen;
    header.mx_sb_len = request.mxSbLen;
    header.dxfer_len = request.dxferLen;
    header.dxferp = request.dxferLen ? data.data() : nullptr;
    header.cmdp = cdb.data();
    header.sbp = sense.data();
    header.timeout = request.timeoutMs;
    Outcome outcome;
    if (system_.ioctl(fd, SG_IO, &header) < 0) {
      // An errno of 0 after a failure becomes EIO, so ioctlError stays nonzero and resultOf treats
      // the command as failed.
      outcome.ioctlError = errno ? errno : EIO;
    } else {
      outcome.status = header.status;
      outcome.hostStatus = header.host_status;
      outcome.driverStatus = header.driver_status;
      outcome.resid = header.resid;
      outcome.sense.assign(sense.begin(),
                           sense.begin() + std::min<size_t>(header.sb_len_wr, sense.size()));
      if (request.direction == SG_DXFER_FROM_DEV) outcome.dataIn = std::move(data);
    }
    return resultOf(command, outcome);
  }

  SgSystem system_;
  std::vector<HostAdapter> adapters_;
  std::map<std::string, int> fds_;  // the worker's
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool closed_ = false;
  std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(true);
  std::thread worker_;
};

}  // namespace

std::shared_ptr<Layer> openSgLayer(SgSystem system) {
  std::error_code error;
  // Without a scsi_generic class there is no layer, and openLayer then returns nullptr.
  if (!fs::is_directory(fs::path(system.sysfsRoot) / "class/scsi_generic", error)) return nullptr;
  return std::make_shared<SgLayer>(std::move(system));
}

}  // namespace platform::aspi
