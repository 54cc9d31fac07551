#pragma once
// A sysfs tree of SCSI hosts and sg nodes in a temporary folder, for the SG_IO layer
// with its open and ioctl injected: no kernel device is touched.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Aspi.h"
#include "support/TempFolder.h"

namespace testing_support {

class FakeSgTree {
 public:
  FakeSgTree();

  void addHost(int host, const std::string& procName);
  // class/scsi_generic/sg<sg>/device linking to a device named hctl ("0:0:2:0").
  void addNode(int sg, const std::string& hctl);
  // A tree without class/scsi_generic at all (no sg module).
  void removeScsiGeneric();

  std::string sysfs() const { return (root_ / "sys").string(); }
  std::string dev() const { return (root_ / "dev").string(); }
  // The layer's system on this tree, with the given open and ioctl.
  platform::aspi::SgSystem system(std::function<int(const char*, int)> open,
                                  std::function<int(int, unsigned long, void*)> ioctl) const;

 private:
  TempFolder folder_{"blsg"};
  std::filesystem::path root_ = folder_.path();
};

}  // namespace testing_support
