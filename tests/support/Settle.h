#pragma once
// Runs the event loop and the main-thread queue until no load or analysis is left.

namespace testing_support {

// Bounded, so a load that never ends fails the test instead of hanging it.
void settleLoadAndAnalysis();

}  // namespace testing_support
