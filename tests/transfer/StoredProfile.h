#pragma once
// A sampler profile's bytes under a name in the program's own store, as a test puts one
// there before a window reads the store.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "transfer/ProfileStore.h"

namespace testing_support {

inline void storeSamplerProfile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const auto key = platform::Registry().open(platform::RegistryRoot::LocalMachine,
                                             transfer::kSamplersKey, true);
  ASSERT_TRUE(key && key->writeBinary(name, bytes));
}

}  // namespace testing_support
