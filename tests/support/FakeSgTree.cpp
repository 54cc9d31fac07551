/*
 * Lays out a sysfs-like tree under a temporary root. Hosts get a proc_name file, sg nodes get a
 * device link into sys/devices, and system() returns an SgSystem aimed at that tree with the
 * caller's open and ioctl and a close that returns 0.
 */
#include "support/FakeSgTree.h"

#include <fstream>

namespace testing_support {

namespace fs = std::filesystem;

FakeSgTree::FakeSgTree() {
  fs::create_directories(root_ / "sys/class/scsi_host");
  fs::create_directories(root_ / "sys/class/scsi_generic");
  fs::create_directories(root_ / "sys/devices");
  fs::create_directories(root_ / "dev");
}

void FakeSgTree::addHost(int host, const std::string& procName) {
  const fs::path folder = root_ / "sys/class/scsi_host" / ("host" + std::to_string(host));
  fs::create_directories(folder);
  std::ofstream(folder / "proc_name") << procName << "\n";
}

void FakeSgTree::addNode(int sg, const std::string& hctl) {
  const fs::path folder = root_ / "sys/class/scsi_generic" / ("sg" + std::to_string(sg));
  fs::create_directories(folder);
  fs::create_directories(root_ / "sys/devices" / hctl);
  // The link is relative to sgN's folder: three levels up reach sys, so it resolves to
  // sys/devices/<hctl> inside the temporary tree.
  fs::create_directory_symlink(fs::path("../../../devices") / hctl, folder / "device");
}

// This takes every sg node added so far with it.
void FakeSgTree::removeScsiGeneric() { fs::remove_all(root_ / "sys/class/scsi_generic"); }

platform::aspi::SgSystem FakeSgTree::system(
    std::function<int(const char*, int)> open,
    std::function<int(int, unsigned long, void*)> ioctl) const {
  platform::aspi::SgSystem system;
  system.sysfsRoot = sysfs();
  system.devRoot = dev();
  system.open = std::move(open);
  system.ioctl = std::move(ioctl);
  system.close = [](int) { return 0; };
  return system;
}

}  // namespace testing_support
