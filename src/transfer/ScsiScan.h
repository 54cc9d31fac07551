#pragma once
// The profile manager's two SCSI scans: the host adapters (synchronous) and the targets
// 0-7 of one adapter (one INQUIRY at a time, each step started from the completion of
// the one before). Both fill a list through a sink; every entry carries its adapter
// number or target ID, so a position shifted by the placeholder never addresses the
// wrong device.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/Aspi.h"

namespace transfer {

extern const char kNoHostAdaptor[];
extern const char kNoDevicesFound[];
extern const char kNoDeviceFound[];

class ScanList {
 public:
  virtual ~ScanList() = default;
  virtual void clear() = 0;
  // number: the adapter number or target ID; -1 for a placeholder.
  virtual void add(const std::string& text, int number) = 0;
  virtual void removeAt(int position) = 0;
  virtual void select(int position) = 0;
  virtual int count() const = 0;
  virtual int numberAt(int position) const = 0;
};

// The list position holding number, or -1.
int positionOf(const ScanList& list, int number);

constexpr size_t kInquiryBytes = 96;

// "ID:2 ACME SMDI SAMPLER 1.00 (*)": vendor (bytes 8-15), product (16-31) and revision
// (32-35) without trailing blanks and NULs; "(*)" for a processor device (type 3).
std::string inquiryEntry(int target, std::span<const uint8_t, kInquiryBytes> data);
// The adapter's name: its identifier up to the first NUL, at most 14 characters.
std::string adapterName(const std::array<uint8_t, 16>& identifier);

// Fills the list with "ID:n name" per adapter, asking adapters 0, 1, 2, ... until one
// answers at or above 8, or not complete, or after adapter 254. Without any adapter the
// placeholder "No host adaptor found" stays; otherwise it goes and entry 0 is
// selected. The adapters found.
int scanHostAdapters(platform::aspi::Layer& layer, ScanList& list);

class TargetScan {
 public:
  // target(): the ID to select once the scan has ended (CurrentProfile's TargetId).
  TargetScan(ScanList& list, std::function<int()> target);
  ~TargetScan();
  TargetScan(const TargetScan&) = delete;
  TargetScan& operator=(const TargetScan&) = delete;

  // Scans the targets of adapter on layer. While a scan runs, the request waits and runs
  // after it; a later request replaces a waiting one.
  void start(std::shared_ptr<platform::aspi::Layer> layer, int adapter);
  bool running() const { return running_; }
  // Forgets a waiting request (the layer is closing).
  void cancelWaiting() { waiting_.reset(); }

 private:
  void send();
  void TargetInquiryDone();
  void finish();

  ScanList& list_;
  std::function<int()> target_;
  std::shared_ptr<platform::aspi::Layer> layer_;
  platform::aspi::ExecSrb TargetInquirySrb;
  std::array<uint8_t, kInquiryBytes> InquiryData{};
  int adapter_ = 0;
  int current_ = 0;
  bool running_ = false;
  std::optional<std::pair<std::shared_ptr<platform::aspi::Layer>, int>> waiting_;
};

}  // namespace transfer
