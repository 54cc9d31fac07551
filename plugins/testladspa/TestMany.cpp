// N copying plug-ins "Test 00", "Test 01", … (N from BL_TEST_LADSPA_COUNT, 3 without
// it), and a scan that dies under BL_TEST_LADSPA_CRASH_SCAN=1.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include "LadspaTestPlugin.h"

namespace {

// One list per count asked for, each kept while the library is loaded: the host holds
// the descriptors of an earlier scan.
std::deque<testladspa::Plugin>& plugins() {
  static std::map<long, std::deque<testladspa::Plugin>> lists;
  const char* count = std::getenv("BL_TEST_LADSPA_COUNT");
  const long n = count ? std::atol(count) : 3;
  std::deque<testladspa::Plugin>& made = lists[n];
  if (made.empty()) {
    for (long i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Test %02ld", i);
      testladspa::describe(made.emplace_back(), 100000 + i, "test_" + std::to_string(i), name);
    }
  }
  return made;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(
    unsigned long index) {
  const char* crash = std::getenv("BL_TEST_LADSPA_CRASH_SCAN");
  if (crash && std::string(crash) == "1") std::abort();
  if (index >= plugins().size()) return nullptr;
  return &plugins()[index].descriptor;
}
