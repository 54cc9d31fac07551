#pragma once
// The SMDI driver wired to a simulated target on a bus of its own: adapter 0, target 2,
// the given sampler type, a smoother and a stream (also the batch stream) of its own.
// Header only, so the fuzz targets use it without the simulator library.

#include <cstdint>
#include <memory>

#include "analysis/WaveSmoother.h"
#include "platform/Aspi.h"
#include "platform/MemoryStream.h"
#include "transfer/SMIDIDriver.h"

namespace testing_support {

struct SimSmdiRig {
  explicit SimSmdiRig(platform::aspi::SimTarget& target,
                      uint8_t type = transfer::GenericScsiSmdi) {
    bus.addAdapter("simhost0");
    bus.setTarget(0, 2, &target);
    layer = bus.openLayer();
    transfer::TSamplerProfile profile;
    profile.SamplerType = type;
    profile.TargetId = 2;
    driver.SetProfile(profile);
    driver.SetScsiSend(layer);
    driver.SetSmoother(&smoother);
    driver.SetStream(&stream);
    driver.SetAltStream(&stream);
  }
  ~SimSmdiRig() { layer->close(); }
  SimSmdiRig(const SimSmdiRig&) = delete;
  SimSmdiRig& operator=(const SimSmdiRig&) = delete;

  platform::aspi::SimBus bus;
  std::shared_ptr<platform::aspi::Layer> layer;
  analysis::TWaveSmoother smoother;
  platform::MemoryStream stream;
  transfer::TSMIDIDriver driver;
};

}  // namespace testing_support
