#pragma once
// Akai S2000 / S3000XL / S3200XL over SCSI. Its exchanges come with the Akai transport;
// for now it stores what it is given. Its operations clear their own abort flag when
// they start, and it keeps no sample table to copy out.

#include "transfer/SamplerDriver.h"

namespace transfer {

class TAkaiS2000Driver final : public StoringDriver {
 public:
  void SetNameSource(const std::vector<std::string>* Names) override { nameSource_ = Names; }
  void SetScsiSend(std::shared_ptr<platform::aspi::Layer> Send) override { scsi_ = std::move(Send); }
};

}  // namespace transfer
