#pragma once
// The SCSI layer the sampler drivers and the profile manager talk to, shaped as the
// Windows ASPI calls were: a support call, a synchronous host adapter inquiry, and
// execute requests completed later through a posting routine. Two backends: Linux
// SG_IO on /dev/sg* and a simulated bus. Every request block is read and written on
// the main thread only: a command's fields are copied when it is submitted, and its
// results are written back on the main thread just before its posting routine runs.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::aspi {

// Request status.
constexpr uint8_t SS_PENDING = 0x00;
constexpr uint8_t SS_COMP = 0x01;
constexpr uint8_t SS_ERR = 0x04;
constexpr uint8_t SS_INVALID_CMD = 0x80;
constexpr uint8_t SS_INVALID_HA = 0x81;
// Execute flags.
constexpr uint8_t SRB_POSTING = 0x01;
constexpr uint8_t SRB_DIR_IN = 0x08;
constexpr uint8_t SRB_DIR_OUT = 0x10;
// Host adapter status.
constexpr uint8_t HASTAT_OK = 0x00;
constexpr uint8_t HASTAT_TIMEOUT = 0x09;
constexpr uint8_t HASTAT_SEL_TO = 0x11;
constexpr uint8_t HASTAT_DO_DU = 0x12;
// Targets an adapter addresses.
constexpr int kMaxTarget = 7;

// Host adapter inquiry (command 0).
struct AdapterInquirySrb {
  uint8_t Status = 0;
  uint8_t HaId = 0;
  uint8_t HaCount = 0;  // adapters present
  std::array<uint8_t, 16> HaIdentifier{};
};

// Execute SCSI command (command 2). The buffer and the block stay the caller's and must
// live until the posting routine has run (or the layer is closed).
struct ExecSrb {
  uint8_t Status = 0;
  uint8_t HaId = 0;
  uint8_t Flags = 0;
  uint8_t Target = 0;
  uint8_t Lun = 0;
  uint32_t BufLen = 0;
  uint8_t* BufPointer = nullptr;
  uint8_t SenseLen = 14;
  uint8_t CDBLen = 6;
  uint8_t HaStat = 0;
  uint8_t TargStat = 0;  // the target's whole status byte
  std::function<void()> PostProc;
  std::array<uint8_t, 16> CDBByte{};
  std::array<uint8_t, 16> SenseArea{};
  // Ours: bytes the data phase moved, and the system's error number of a failed open
  // or transfer (0 when none).
  uint32_t Transferred = 0;
  int OsError = 0;
  // Ours: the node that could not be opened, for accessProblemText.
  std::string Node;
};

// A command as the layer keeps it once submitted, and what came back.
struct Command {
  uint8_t HaId = 0;
  uint8_t Target = 0;
  uint8_t Lun = 0;
  uint8_t Flags = 0;
  std::vector<uint8_t> cdb;
  std::vector<uint8_t> dataOut;  // data out: BufLen bytes of the buffer
  uint32_t bufLen = 0;
  uint8_t senseLen = 14;
};
struct Result {
  uint8_t Status = SS_COMP;
  uint8_t HaStat = 0;
  uint8_t TargStat = 0;
  std::vector<uint8_t> sense;
  std::vector<uint8_t> dataIn;
  uint32_t Transferred = 0;
  int OsError = 0;
  std::string node;
};

// What a transfer gave, as the kernel's sg_io_hdr reports it; both backends map it the
// same way.
struct Outcome {
  int ioctlError = 0;  // errno of a failed ioctl, else 0
  uint8_t status = 0;  // the SCSI status byte
  uint16_t hostStatus = 0;
  uint16_t driverStatus = 0;
  int32_t resid = 0;
  std::vector<uint8_t> sense;  // as written, sb_len_wr bytes
  std::vector<uint8_t> dataIn;
};
constexpr uint16_t kDriverSense = 0x08;
Result resultOf(const Command& command, const Outcome& outcome);

class Layer {
 public:
  virtual ~Layer() = default;
  // GetASPI32SupportInfo: the adapter count in the low byte, SS_COMP above it.
  virtual uint32_t supportInfo() = 0;
  // Synchronous. SS_COMP with the adapter's name for a present adapter; SS_INVALID_HA
  // (at or above 8) past the last one.
  virtual uint32_t inquireAdapter(AdapterInquirySrb& srb) = 0;
  // Posting commands return SS_PENDING at once and complete later on the main thread,
  // in the order submitted; a command without posting is copied and run in order with
  // nothing written back. Anything else returned is a refusal: Status is set to it and
  // nothing runs.
  virtual uint32_t execute(ExecSrb& srb) = 0;
  // Drops queued commands and waits for the one in flight; no posting routine runs after.
  virtual void close() = 0;
};

// "No access to /dev/sg1 (Permission denied)" for a target whose node could not be
// opened; empty otherwise.
std::string accessProblemText(const ExecSrb& srb);

// The layer the program uses: what the installed factory makes; else the simulated bus
// with one empty adapter "simhost0" when BRACKENLOOP_SCSI=sim; else SG_IO on /sys and
// /dev. nullptr when the SG layer is unusable (no class/scsi_generic).
std::shared_ptr<Layer> openLayer();
// Tests: nullptr restores the choice above.
void installLayerFactory(std::function<std::shared_ptr<Layer>()> factory);

// ---- SG_IO backend ----
struct SgSystem {
  std::string sysfsRoot = "/sys";
  std::string devRoot = "/dev";
  std::function<int(const char* path, int flags)> open;  // ::open without it
  std::function<int(int fd, unsigned long request, void* arg)> ioctl;  // ::ioctl without it
  std::function<int(int fd)> close;  // ::close without it
};
// nullptr when sysfsRoot has no class/scsi_generic.
std::shared_ptr<Layer> openSgLayer(SgSystem system = {});

// The sg_io_hdr a command becomes (direction, lengths, timeout), for tests.
struct SgRequest {
  int direction = 0;  // SG_DXFER_*
  uint32_t dxferLen = 0;
  uint8_t mxSbLen = 0;
  uint8_t cmdLen = 0;
  uint32_t timeoutMs = 0;
};
SgRequest sgRequestOf(const Command& command);

// ---- Simulated bus ----
struct TargetReply {
  uint8_t status = 0;  // SCSI status byte
  std::vector<uint8_t> data;   // data in
  std::vector<uint8_t> sense;  // with CHECK CONDITION
};
class SimTarget {
 public:
  virtual ~SimTarget() = default;
  // Runs on the main thread when the command's time has come.
  virtual TargetReply execute(const Command& command) = 0;
};

class SimBus {
 public:
  enum class FaultKind { Busy, CheckCondition, SelectionTimeout, ShortTransfer, NoData, Delay, Refuse };
  struct Fault {
    FaultKind kind = FaultKind::Busy;
    int target = -1;  // any
    int opcode = -1;  // any
    int value = 0;    // ShortTransfer: bytes kept; Delay: ms; CheckCondition: sense key
    int times = 1;    // commands it hits; -1 every one
  };
  struct TraceEntry {
    uint8_t HaId = 0;
    uint8_t Target = 0;
    uint8_t Flags = 0;
    std::vector<uint8_t> cdb;
    uint32_t bufLen = 0;
    int inFlight = 0;  // commands submitted and not completed, this one included
  };

  SimBus();
  // The bus the tests drive: on the manual clock. Its adapters, targets, faults and
  // trace are cleared before each test.
  static SimBus& manual();

  void addAdapter(std::string name);
  // Not owned; nullptr removes it.
  void setTarget(int adapter, int target, SimTarget* device);
  void addFault(Fault fault);
  void clear();

  const std::vector<TraceEntry>& trace() const { return trace_; }
  int maxInFlight() const { return maxInFlight_; }
  int inFlight() const { return inFlight_; }
  // Per command, the time it takes (ms).
  int commandMs = 1;

  // A layer over this bus (the program's, or one per test).
  std::shared_ptr<Layer> openLayer();

  // ---- The clock (the timers' manual clock) ----
  static void advance(int64_t ms);
  static bool step();
  // Runs the clock and the main thread's queue until nothing is pending.
  static void runUntilIdle();

 private:
  friend class SimLayer;
  struct Adapter {
    std::string name;
    std::array<SimTarget*, kMaxTarget + 1> targets{};
  };
  bool takeFault(const Command& command, FaultKind kind, Fault* found);

  std::vector<Adapter> adapters_;
  std::vector<Fault> faults_;
  std::vector<TraceEntry> trace_;
  int inFlight_ = 0;
  int maxInFlight_ = 0;
};

// ---- Trace ----
// BRACKENLOOP_SCSI_TRACE=file: one hex line per completed command, the same for both
// backends.
std::string traceLine(const Command& command, const Result& result);
// "0A 00 0E": the bytes of a trace line's fields.
std::string hexText(const std::vector<uint8_t>& bytes);
void traceCommand(const Command& command, const Result& result);

// ---- Shared by the backends ----
Command commandOf(const ExecSrb& srb);
void writeBack(ExecSrb& srb, const Result& result);
// On the main thread once a command has run: traces it and, for a posting command,
// writes the result back and runs the posting routine.
void finishCommand(ExecSrb& srb, const Command& command, const Result& result);
// supportInfo and inquireAdapter over the adapters' names.
uint32_t supportInfoOf(size_t adapters);
uint32_t answerAdapterInquiry(AdapterInquirySrb& srb, const std::vector<std::string>& names);

}  // namespace platform::aspi
