/*
 * Holds the parts of the ASPI-style SCSI layer that do not depend on a backend. commandOf copies a
 * request block into a Command when it is submitted. resultOf maps a transfer's Outcome to a
 * Result. finishCommand traces the command and, for posting commands, writes the result back and
 * runs the posting routine on the main thread. The file also answers the support and adapter
 * inquiries, writes the optional trace file, and decides which backend openLayer returns.
 */
#include "platform/Aspi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::aspi {

Result resultOf(const Command& command, const Outcome& outcome) {
  Result result;
  // A failed ioctl returns at once with SS_ERR and its errno, leaving HaStat, sense and data
  // empty.
  if (outcome.ioctlError != 0) {
    result.Status = SS_ERR;
    result.OsError = outcome.ioctlError;
    return result;
  }
  // Host status 1 maps to a selection timeout, 3 to a timeout, and any other nonzero value to
  // HASTAT_DO_DU.
  if (outcome.hostStatus == 1)
    result.HaStat = HASTAT_SEL_TO;
  else if (outcome.hostStatus == 3)
    result.HaStat = HASTAT_TIMEOUT;
  else if (outcome.hostStatus != 0)
    result.HaStat = HASTAT_DO_DU;
  result.TargStat = outcome.status;
  // Sense is cut to the smaller of two sizes: the caller's SenseLen capped at 16 (the SenseArea
  // size) and the bytes actually written.
  const size_t senseRoom = std::min<size_t>(command.senseLen, 16);
  result.sense.assign(outcome.sense.begin(),
                      outcome.sense.begin() + std::min(senseRoom, outcome.sense.size()));
  // The residue is clamped to 0..bufLen first. With bufLen 512, a resid of 112 gives 400, a
  // negative resid gives 512, and a resid above 512 gives 0.
  const int64_t moved = int64_t(command.bufLen) - std::clamp<int64_t>(outcome.resid, 0, command.bufLen);
  result.Transferred = uint32_t(moved);
  if (command.Flags & SRB_DIR_IN)
    result.dataIn.assign(outcome.dataIn.begin(),
                         outcome.dataIn.begin() + std::min<size_t>(outcome.dataIn.size(), moved));
  // The driver's sense bit is masked out. Any host status, SCSI status or other driver bit makes
  // the result SS_ERR.
  const bool clean = outcome.hostStatus == 0 && outcome.status == 0 &&
                     (outcome.driverStatus & ~kDriverSense) == 0;
  result.Status = clean ? SS_COMP : SS_ERR;
  return result;
}

std::string accessProblemText(const ExecSrb& srb) {
  // Only a result that recorded both an error number and a node gives any text.
  if (srb.OsError == 0 || srb.Node.empty()) return {};
  return "No access to " + srb.Node + " (" + std::strerror(srb.OsError) + ")";
}

Command commandOf(const ExecSrb& srb) {
  Command command;
  command.HaId = srb.HaId;
  command.Target = srb.Target;
  command.Lun = srb.Lun;
  command.Flags = srb.Flags;
  // The CDB is cut to CDBLen, capped at the 16 bytes of CDBByte.
  command.cdb.assign(srb.CDBByte.begin(), srb.CDBByte.begin() + std::min<size_t>(srb.CDBLen, 16));
  command.bufLen = srb.BufLen;
  command.senseLen = srb.SenseLen;
  // Out data is copied at submission, so the worker never reads the caller's buffer.
  if ((srb.Flags & SRB_DIR_OUT) && srb.BufPointer && srb.BufLen > 0)
    command.dataOut.assign(srb.BufPointer, srb.BufPointer + srb.BufLen);
  return command;
}

void writeBack(ExecSrb& srb, const Result& result) {
  srb.Status = result.Status;
  srb.HaStat = result.HaStat;
  srb.TargStat = result.TargStat;
  // SenseArea is zeroed first so that an earlier command's bytes do not linger past the new sense.
  srb.SenseArea.fill(0);
  std::copy(result.sense.begin(), result.sense.end(), srb.SenseArea.begin());
  srb.Transferred = result.Transferred;
  srb.OsError = result.OsError;
  srb.Node = result.node;
  // In data is written back no further than BufLen.
  if (srb.BufPointer && (srb.Flags & SRB_DIR_IN))
    std::copy_n(result.dataIn.begin(), std::min<size_t>(result.dataIn.size(), srb.BufLen),
                srb.BufPointer);
}

void finishCommand(ExecSrb& srb, const Command& command, const Result& result) {
  traceCommand(command, result);
  // A command without posting is only traced; its block is left as it was.
  if (!(command.Flags & SRB_POSTING)) return;
  writeBack(srb, result);
  if (srb.PostProc) srb.PostProc();
}

uint32_t supportInfoOf(size_t adapters) {
  // The count is capped at 255 to stay in the low byte: three adapters give 0x0103.
  return uint32_t(SS_COMP) << 8 | uint32_t(std::min<size_t>(adapters, 255));
}

uint32_t answerAdapterInquiry(AdapterInquirySrb& srb, const std::vector<std::string>& names) {
  srb.HaIdentifier.fill(0);
  // HaCount is filled in even when HaId is invalid. A name of 16 bytes or more fills HaIdentifier
  // with no terminating zero.
  srb.HaCount = uint8_t(std::min<size_t>(names.size(), 255));
  if (srb.HaId >= names.size()) {
    srb.Status = SS_INVALID_HA;
    return SS_INVALID_HA;
  }
  const std::string& name = names[srb.HaId];
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 16), srb.HaIdentifier.begin());
  srb.Status = SS_COMP;
  return SS_COMP;
}

std::string hexText(const std::vector<uint8_t>& bytes) {
  std::string text;
  char cell[4];
  for (const uint8_t b : bytes) {
    // Only the first byte has no leading space: bytes 0A and 00 give "0A 00".
    std::snprintf(cell, sizeof cell, text.empty() ? "%02X" : " %02X", b);
    text += cell;
  }
  return text;
}

std::string traceLine(const Command& command, const Result& result) {
  char head[160];
  std::snprintf(head, sizeof head, "ha=%u id=%u flags=%02X", command.HaId, command.Target,
                command.Flags);
  char tail[160];
  std::snprintf(tail, sizeof tail, " status=%02X hastat=%02X targstat=%02X transferred=%u",
                result.Status, result.HaStat, result.TargStat, result.Transferred);
  return std::string(head) + " cdb=" + hexText(command.cdb) + " out=" + hexText(command.dataOut) + tail +
         " in=" + hexText(result.dataIn);
}

void traceCommand(const Command& command, const Result& result) {
  static std::mutex mutex;
  // The trace file is opened once, on the first traced command. If the variable is unset or empty,
  // nothing is traced for the rest of the run.
  static FILE* file = [] {
    const char* path = std::getenv("BRACKENLOOP_SCSI_TRACE");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  if (!file) return;
  const std::string line = traceLine(command, result);
  // The line is built outside the lock; only the write is serialized, so lines from different
  // threads never interleave.
  std::lock_guard lock(mutex);
  std::fprintf(file, "%s\n", line.c_str());
  std::fflush(file);
}

namespace {
std::mutex factoryMutex;
std::function<std::shared_ptr<Layer>()>& factory() {
  static std::function<std::shared_ptr<Layer>()> installed;
  return installed;
}
}  // namespace

void installLayerFactory(std::function<std::shared_ptr<Layer>()> made) {
  std::lock_guard lock(factoryMutex);
  factory() = std::move(made);
}

std::shared_ptr<Layer> openLayer() {
  {
    std::lock_guard lock(factoryMutex);
    // An installed factory takes precedence over the environment and is called while the lock is
    // held.
    if (factory()) return factory()();
  }
  const char* chosen = std::getenv("BRACKENLOOP_SCSI");
  if (chosen && std::strcmp(chosen, "sim") == 0) {
    // The simulated bus is created once, and every layer opened with "sim" shares it.
    static SimBus* bus = [] {
      auto* made = new SimBus;  // the program's, for its whole run
      made->addAdapter("simhost0");
      return made;
    }();
    return bus->openLayer();
  }
  return openSgLayer();
}

}  // namespace platform::aspi
