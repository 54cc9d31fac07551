// The simulated bus: adapters with targets 0-7 that answer on the main thread when the
// timers' clock reaches each command, with faults a test injects.

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>

#include "platform/Aspi.h"
#include "platform/MainLoop.h"
#include "platform/Timers.h"

namespace platform::aspi {

namespace {
// Returns 18 bytes, all zero except three. Only the low four bits of key are stored, so a key of
// 0x25 is stored as 5.
std::vector<uint8_t> checkConditionSense(int key) {
  std::vector<uint8_t> sense(18, 0);
  sense[0] = 0x70;
  sense[2] = uint8_t(key & 0x0F);
  sense[7] = 10;
  return sense;
}
}  // namespace

// A Layer served by a SimBus. Each accepted command becomes a timer on the shared clock and
// completes in the order it was submitted. The bus's fault list, trace and in-flight counters are
// shared by every layer opened on it.
class SimLayer final : public Layer {
 public:
  explicit SimLayer(SimBus& bus) : bus_(bus) {}
  ~SimLayer() override { close(); }

  uint32_t supportInfo() override { return supportInfoOf(bus_.adapters_.size()); }

  uint32_t inquireAdapter(AdapterInquirySrb& srb) override {
    std::vector<std::string> names;
    for (const SimBus::Adapter& adapter : bus_.adapters_) names.push_back(adapter.name);
    return answerAdapterInquiry(srb, names);
  }

  uint32_t execute(ExecSrb& srb) override {
    SimBus::Fault refusal;
    // A closed layer, or a matching Refuse fault, rejects the command before it is counted or
    // traced. A matching fault is used up just as it is for any other kind.
    if (!*open_ || bus_.takeFault(commandOf(srb), SimBus::FaultKind::Refuse, &refusal)) {
      srb.Status = SS_ERR;
      return SS_ERR;
    }
    const Command command = commandOf(srb);
    srb.Status = SS_PENDING;
    // inFlight_ counts commands that are scheduled but not yet completed or cancelled;
    // maxInFlight_ keeps the highest value it reached.
    ++bus_.inFlight_;
    bus_.maxInFlight_ = std::max(bus_.maxInFlight_, bus_.inFlight_);
    bus_.trace_.push_back({command.HaId, command.Target, command.Flags, command.cdb,
                           command.bufLen, bus_.inFlight_});
    int64_t ms = bus_.commandMs;
    SimBus::Fault delay;
    if (bus_.takeFault(command, SimBus::FaultKind::Delay, &delay)) ms += delay.value;
    // In the order submitted, whatever each one takes.
    const int64_t due = std::max(timers().now() + ms, lastDue_);
    // Due times never decrease. Example: with commandMs 1, a command delayed by 50 is due at
    // now+51. A command submitted straight after would be due at now+1, but it is raised to
    // now+51, so it finishes after the first.
    lastDue_ = due;
    ExecSrb* block = &srb;
    // The timer copies the shared flag, so a callback that fires after close() finds it false and
    // returns without touching the layer.
    const std::shared_ptr<std::atomic<bool>> open = open_;
    const Timers::Id id = timers().after(due - timers().now(), [this, open, block, command] {
      if (!*open) return;
      pending_.pop_front();  // they run in the order submitted
      complete(*block, command);
    });
    pending_.push_back(id);
    return SS_PENDING;
  }

  void close() override {
    // A second close(), or the destructor after an explicit close(), does nothing.
    if (!*open_) return;
    *open_ = false;
    for (const Timers::Id id : pending_)
      if (timers().cancel(id)) --bus_.inFlight_;
    pending_.clear();
  }

 private:
  void complete(ExecSrb& srb, const Command& command) {
    const Result result = resultOf(command, outcomeOf(command));
    // The count drops before finishCommand hands the result back.
    --bus_.inFlight_;
    finishCommand(srb, command, result);
  }

  // Checks run in a fixed order: no device or SelectionTimeout, then Busy, then CheckCondition,
  // then the target itself. Each match returns early, so later fault kinds are not used up.
  Outcome outcomeOf(const Command& command) {
    Outcome outcome;
    SimTarget* device = nullptr;
    // Only LUN 0 of targets 0 to kMaxTarget on an existing adapter can answer; an empty slot also
    // leaves device null.
    if (command.HaId < bus_.adapters_.size() && command.Target <= kMaxTarget && command.Lun == 0)
      device = bus_.adapters_[command.HaId].targets[command.Target];
    SimBus::Fault fault;
    // Nothing moves unless the target takes the command.
    outcome.resid = int32_t(command.bufLen);
    if (!device || bus_.takeFault(command, SimBus::FaultKind::SelectionTimeout, &fault)) {
      outcome.hostStatus = 1;
      return outcome;
    }
    if (bus_.takeFault(command, SimBus::FaultKind::Busy, &fault)) {
      outcome.status = 0x08;
      return outcome;
    }
    if (bus_.takeFault(command, SimBus::FaultKind::CheckCondition, &fault)) {
      outcome.status = 0x02;
      outcome.driverStatus = kDriverSense;
      outcome.sense = checkConditionSense(fault.value);
      return outcome;
    }
    TargetReply reply = device->execute(command);
    outcome.status = reply.status;
    if (!reply.sense.empty()) outcome.driverStatus = kDriverSense;
    outcome.sense = std::move(reply.sense);
    outcome.resid = 0;
    if (command.Flags & SRB_DIR_IN) {
      // Data-in is cut to the buffer size, then ShortTransfer cuts it further and NoData empties
      // it. Example: bufLen 512, the target returns 600 bytes, so 512 are kept; ShortTransfer 100
      // leaves 100, and resid is 412. Non-input commands keep resid 0.
      if (reply.data.size() > command.bufLen) reply.data.resize(command.bufLen);
      if (bus_.takeFault(command, SimBus::FaultKind::ShortTransfer, &fault) &&
          reply.data.size() > size_t(fault.value))
        reply.data.resize(size_t(fault.value));
      if (bus_.takeFault(command, SimBus::FaultKind::NoData, &fault)) reply.data.clear();
      outcome.resid = int32_t(command.bufLen - reply.data.size());
      outcome.dataIn = std::move(reply.data);
    }
    return outcome;
  }

  SimBus& bus_;
  std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(true);
  std::deque<Timers::Id> pending_;
  int64_t lastDue_ = 0;
};

SimBus::SimBus() = default;

// The one bus shared by the whole process, built on first use.
SimBus& SimBus::manual() {
  static SimBus bus;
  return bus;
}

void SimBus::addAdapter(std::string name) { adapters_.push_back({std::move(name), {}}); }

// An adapter or target out of range is ignored without a word; passing nullptr empties the slot.
void SimBus::setTarget(int adapter, int target, SimTarget* device) {
  if (adapter < 0 || size_t(adapter) >= adapters_.size() || target < 0 || target > kMaxTarget)
    return;
  adapters_[size_t(adapter)].targets[size_t(target)] = device;
}

void SimBus::addFault(Fault fault) { faults_.push_back(fault); }

// Drops the adapters, faults and trace and resets the counters and commandMs to 1.
void SimBus::clear() {
  adapters_.clear();
  faults_.clear();
  trace_.clear();
  inFlight_ = 0;
  maxInFlight_ = 0;
  commandMs = 1;
}

// Returns the first fault, in the order added, that matches the kind, the target and the opcode. A
// negative target or opcode matches any, and an empty CDB counts as opcode -1, so only an
// any-opcode fault matches it. A positive times counts down and the fault is removed at zero; a
// times of zero or less never runs out.
bool SimBus::takeFault(const Command& command, FaultKind kind, Fault* found) {
  const int opcode = command.cdb.empty() ? -1 : command.cdb[0];
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->kind != kind || (it->target >= 0 && it->target != command.Target) ||
        (it->opcode >= 0 && it->opcode != opcode))
      continue;
    *found = *it;
    if (it->times > 0 && --it->times == 0) faults_.erase(it);
    return true;
  }
  return false;
}

std::shared_ptr<Layer> SimBus::openLayer() { return std::make_shared<SimLayer>(*this); }

// Moves the clock forward, then runs the main-thread work that the timers that fired have queued.
void SimBus::advance(int64_t ms) {
  timers().advance(ms);
  mainloop::runPending();
}

bool SimBus::step() {
  const bool ran = timers().step();
  return mainloop::runPending() || ran;
}

// Queued main-thread work goes first; timers().step() runs only when there was none. The loop
// stops once neither has anything left to do.
void SimBus::runUntilIdle() {
  while (mainloop::runPending() || timers().step()) {
  }
}

}  // namespace platform::aspi
