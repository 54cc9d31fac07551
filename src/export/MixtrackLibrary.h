#pragma once
// The outside mixtrack library, loaded by name for one track export and released when
// the object goes. On Linux it does not exist, so every export ends in error #1.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/Library.h"

namespace exporting {

// The library or one of its exports is missing.
class EDllInitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kMixtrackLibrary = "mixtrack.dll";

class MixtrackLibrary {
 public:
  // Throws EDllInitError with error #1 (no library) or #2 (an export missing).
  static MixtrackLibrary load();

  void InitTrkAssets(uint8_t* block) const { init_(block); }
  int32_t WriteTrkFile(const std::string& path, uint8_t* block) const {
    return write_(path.c_str(), block);
  }

 private:
  // The exports as C declares them: void InitTrkAssets(void*), int32_t WriteTrkFile(const
  // char*, void*).
  using InitFunction = void(void*);
  using WriteFunction = int32_t(const char*, void*);
  MixtrackLibrary(platform::Library library, InitFunction* init, WriteFunction* write)
      : library_(std::move(library)), init_(init), write_(write) {}

  platform::Library library_;
  InitFunction* init_;
  WriteFunction* write_;
};

}  // namespace exporting
