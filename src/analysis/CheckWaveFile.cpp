// The format check every open command runs first, and the windows that hear of it.

#include <sys/stat.h>

#include <map>
#include <vector>

#include "analysis/Document.h"
#include "analysis/WavParser.h"

namespace analysis {

namespace {

// Main thread only, as the check itself.
std::map<int, WaveCheckObserver>& observers() {
  static std::map<int, WaveCheckObserver> registered;
  return registered;
}
int lastObserverId = 0;

// The mode decides: access(W_OK) passes for root whatever the file's mode says.
bool hasNoWriteBit(const std::string& fileName) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) != 0) return false;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void tellObservers(const std::string& fileName, const WaveFileInfo& info) {
  WaveCheckReport report;
  report.fileName = fileName;
  report.rate = info.format.nSamplesPerSec;
  report.bits = info.format.wBitsPerSample;
  report.channels = info.format.nChannels;
  report.dataSize = info.dataSize;
  report.dataOffset = info.dataOffset;
  report.formatLabel = formatLabelText(report.rate, report.bits, report.channels);
  report.sizeLabel = sizeLabelText(report.dataSize);
  // A copy, so an observer may register or leave while it is told.
  const auto current = observers();
  for (const auto& [id, observer] : current) observer(report);
}

}  // namespace

WaveCheckObservation& WaveCheckObservation::operator=(WaveCheckObservation&& other) noexcept {
  if (this != &other) {
    observers().erase(id_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

WaveCheckObservation::~WaveCheckObservation() {
  if (id_ != 0) observers().erase(id_);
}

WaveCheckObservation addWaveCheckObserver(WaveCheckObserver observer) {
  const int id = ++lastObserverId;
  observers().emplace(id, std::move(observer));
  return WaveCheckObservation(id);
}

std::string formatLabelText(uint32_t rate, uint16_t bits, uint16_t channels) {
  std::string layout;
  if (channels == 1)
    layout = "mono";
  else if (channels == 2)
    layout = "stereo";
  else
    layout = std::to_string(channels) + " channels";
  return std::to_string(rate) + "hz / " + std::to_string(bits) + " bit / " + layout;
}

std::string sizeLabelText(int64_t dataSize) { return std::to_string(dataSize / 1024) + " kb"; }

int CheckWaveFile(const std::string& fileName) {
  doc::FileReadOnly = hasNoWriteBit(fileName);
  WaveFileInfo info;
  try {
    info = ParseWaveFile(fileName);
  } catch (...) {
    return 2;
  }
  tellObservers(fileName, info);
  return isOpenableFormat(info.format) ? 0 : 1;
}

}  // namespace analysis
