// A CPU meter library for the tests: GetCPU always reports 75 % idle, so the meter's
// load figure is 25 %.

#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t InitQuery(void) { return 0; }

extern "C" __attribute__((visibility("default"))) int32_t GetCPU(void) { return 75; }

extern "C" __attribute__((visibility("default"))) void EndQuery(void) {}
