/*
 * Runs the two SCSI scans that fill the profile manager's lists. scanHostAdapters asks each
 * adapter in one synchronous loop. TargetScan sends one posted INQUIRY per target and continues
 * from each completion callback, so its request block, buffer and current target are members that
 * stay alive until that callback runs. running_ stops scans from overlapping. A request that
 * arrives during a scan waits in waiting_ until finish starts it. Each list entry carries its
 * number, so selection goes through positionOf rather than raw positions.
 */
#include "transfer/ScsiScan.h"

namespace transfer {

namespace aspi = platform::aspi;

const char kNoHostAdaptor[] = "No host adaptor found";
const char kNoDevicesFound[] = "No devices found";
const char kNoDeviceFound[] = "No Device Found";

int positionOf(const ScanList& list, int number) {
  for (int i = 0; i < list.count(); ++i)
    if (list.numberAt(i) == number) return i;
  return -1;
}

namespace {

std::string field(std::span<const uint8_t> bytes) {
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

std::string inquiryEntry(int target, std::span<const uint8_t, kInquiryBytes> data) {
  const std::string suffix = data[0] == 3 ? "(*)" : "";
  return "ID:" + std::to_string(target) + " " + field(data.subspan(8, 8)) + " " +
         field(data.subspan(16, 16)) + " " + field(data.subspan(32, 4)) + " " + suffix;
}

std::string adapterName(const std::array<uint8_t, 16>& identifier) {
  std::string name;
  for (size_t i = 0; i < 14 && identifier[i] != 0; ++i) name += char(identifier[i]);
  return name;
}

int scanHostAdapters(aspi::Layer& layer, ScanList& list) {
  list.clear();
  // The placeholder goes in first so that an empty scan leaves it in place. When adapters are
  // found, it is removed afterwards and the first adapter moves to position 0.
  list.add(kNoHostAdaptor, -1);
  aspi::AdapterInquirySrb AdapterInquirySrb;
  int found = 0;
  for (int adapter = 0; adapter <= 254; ++adapter) {
    // Reset for each adapter so that no field from the previous answer carries into this one.
    AdapterInquirySrb = {};
    AdapterInquirySrb.HaId = uint8_t(adapter);
    const uint32_t answer = layer.inquireAdapter(AdapterInquirySrb);
    if (answer >= 8 || AdapterInquirySrb.Status != aspi::SS_COMP) break;
    list.add("ID:" + std::to_string(adapter) + " " + adapterName(AdapterInquirySrb.HaIdentifier),
             adapter);
    ++found;
  }
  if (found == 0) return 0;
  list.removeAt(0);
  list.select(0);
  return found;
}

TargetScan::TargetScan(ScanList& list, std::function<int()> target)
    : list_(list), target_(std::move(target)) {}

TargetScan::~TargetScan() = default;

void TargetScan::start(std::shared_ptr<aspi::Layer> layer, int adapter) {
  // A null layer is ignored and the list is left untouched.
  if (!layer) return;
  if (running_) {
    // Emplacing into an engaged optional replaces the request that was waiting, so only the latest
    // one is kept.
    waiting_.emplace(std::move(layer), adapter);
    return;
  }
  layer_ = std::move(layer);
  adapter_ = adapter;
  current_ = 0;
  running_ = true;
  list_.clear();
  list_.add(kNoDevicesFound, -1);
  send();
}

void TargetScan::send() {
  // Cleared for each target, so a device that returns fewer than 96 bytes leaves zeros, which
  // field then trims away.
  InquiryData.fill(0);
  TargetInquirySrb = {};
  TargetInquirySrb.Flags = aspi::SRB_POSTING | aspi::SRB_DIR_IN;
  TargetInquirySrb.HaId = uint8_t(adapter_);
  TargetInquirySrb.Target = uint8_t(current_);
  TargetInquirySrb.BufLen = kInquiryBytes;
  TargetInquirySrb.BufPointer = InquiryData.data();
  TargetInquirySrb.SenseLen = 14;
  TargetInquirySrb.CDBLen = 6;
  // Opcode 12h is INQUIRY. Byte 4 is the allocation length, 96 here.
  TargetInquirySrb.CDBByte = {0x12, 0, 0, 0, uint8_t(kInquiryBytes), 0};
  // The completion calls back into this object, so the TargetScan must outlive every inquiry it
  // has posted.
  TargetInquirySrb.PostProc = [this] { TargetInquiryDone(); };
  // Any answer other than pending means no completion will follow, so the chain has to stop here
  // or it would wait forever.
  if (layer_->execute(TargetInquirySrb) != aspi::SS_PENDING) {
    // Ends where it stands; the list keeps its placeholder.
    running_ = false;
    finish();
  }
}

void TargetScan::TargetInquiryDone() {
  std::string text;
  // A failed inquiry still adds an entry: the layer's problem text when it has one, otherwise "No
  // Device Found". This gives every target in the range its own row.
  if (TargetInquirySrb.Status == aspi::SS_COMP)
    text = inquiryEntry(current_, InquiryData);
  else if (const std::string problem = aspi::accessProblemText(TargetInquirySrb); !problem.empty())
    text = "ID:" + std::to_string(current_) + " " + problem;
  else
    text = "ID:" + std::to_string(current_) + " " + kNoDeviceFound;
  list_.add(text, current_);
  // The next inquiry starts from inside this completion, so the targets are walked without a loop.
  if (current_ < aspi::kMaxTarget) {
    ++current_;
    send();
    return;
  }
  list_.removeAt(0);
  // Without a target function, ID 0 is chosen. If no row carries the wanted ID, positionOf returns
  // -1, which is passed to select unchanged.
  list_.select(positionOf(list_, target_ ? target_() : 0));
  // Cleared before finish so that the waiting request's start sees no scan running and begins
  // instead of parking again.
  running_ = false;
  finish();
}

void TargetScan::finish() {
  if (!waiting_) return;
  auto [layer, adapter] = std::move(*waiting_);
  waiting_.reset();
  start(std::move(layer), adapter);
}

}  // namespace transfer
