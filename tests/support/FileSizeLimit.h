#pragma once
// A save's body run in a forked child under a file-size limit, so the test process itself
// is never limited; the child only saves and exits. A write past the limit fails (EFBIG)
// instead of ending the child.

#include <functional>

namespace testing_support {

// The child's exit status: the body said the save failed, or that it was written.
inline constexpr int kLimitedSaveFailed = 10;
inline constexpr int kLimitedSaveWritten = 11;

// kLimitedSaveFailed or kLimitedSaveWritten as `failingSave` answers true or false; -1
// when the child did not end by itself within a minute (a lock held by another thread
// at the fork can hang it) and was killed.
int runUnderFileSizeLimit(const std::function<bool()>& failingSave, long limitBytes = 4096);

}  // namespace testing_support
